/*
 * Keeps the map from id to key combination that every backend shares. Register decodes the stored
 * value, refuses a key that another id already holds as the backend judges it, and asks the
 * subclass's grab before recording the key. Unregister calls release only for ids that are in the
 * map, and presses reach OnHotKey through the message loop.
 */
#include "hotkeys/HotKeys.h"

#include "ui/Events.h"

namespace zt::hotkeys {

THotKeys::THotKeys(QObject *parent) : QObject(parent) {}

bool THotKeys::Register(int id, std::uint16_t value) {
    // Releasing first lets an id be set again to its own current key without being refused as a
    // duplicate of itself.
    Unregister(id);
    lastError_.clear();
    const std::optional<THotKeyCombo> combo = DecodeHotKey(value);
    if (!combo) {
        lastError_ = QStringLiteral("the value 0x%1 names no key").arg(value, 4, 16, QLatin1Char('0'));
        return false;
    }
    for (const auto &[other, held] : keys_) {
        if (sameKey(held, *combo)) {
            lastError_ = QStringLiteral("the key is already set under id %1").arg(other);
            return false;
        }
    }
    if (std::optional<QString> error = grab(id, *combo)) {
        lastError_ = *error;
        return false;
    }
    keys_[id] = *combo;
    return true;
}

void THotKeys::Unregister(int id) {
    if (keys_.erase(id) != 0) release(id);
}

void THotKeys::pressed(int id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (Registered(id) && OnHotKey) ui::Guarded(this, [&] { OnHotKey(id); });
        },
        Qt::QueuedConnection);
}

}  // namespace zt::hotkeys
