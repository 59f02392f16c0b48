#pragma once
// System-wide hot keys: the one interface the client uses, whatever grabs the keys underneath
// (X11 on a desktop, the test backend in tests, nothing on a session that cannot grab them).

#include "hotkeys/HotKeyValue.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zt::hotkeys {

class THotKeys : public QObject {
    Q_OBJECT
public:
    explicit THotKeys(QObject *parent = nullptr);

    // Called on the GUI thread, from the message loop, with the id of a registered key that was pressed.
    std::function<void(int id)> OnHotKey;

    // Sets the key of a stored hot-key value under id, releasing the key the id held before. False
    // when the key is refused: not in the table, already set under another id, held by another
    // program, or no hot keys on this session; LastError then says which.
    bool Register(int id, std::uint16_t value);
    // Releases the id's key; an id without one is ignored.
    void Unregister(int id);
    bool Registered(int id) const { return keys_.count(id) != 0; }
    // False where no key can ever be grabbed (a Wayland session, no X11 display): every Register fails.
    virtual bool Available() const { return true; }
    // Why the last Register refused; empty after one that succeeded.
    QString LastError() const { return lastError_; }

protected:
    // The key grabbed under id, or why not.
    virtual std::optional<QString> grab(int id, const THotKeyCombo &combo) = 0;
    virtual void release(int id) = 0;
    // Whether two combinations are one key to the backend (X11: the same key code and modifiers).
    virtual bool sameKey(const THotKeyCombo &a, const THotKeyCombo &b) const { return a == b; }
    // Queues OnHotKey; a key released meanwhile is not reported.
    void pressed(int id);
    const std::map<int, THotKeyCombo> &keys() const { return keys_; }

private:
    std::map<int, THotKeyCombo> keys_;
    QString lastError_;
};

// The hot keys of this desktop session: X11 grabs, or, on a Wayland session or without an X11
// display, a backend that refuses every key and has said once, on standard error, why.
std::unique_ptr<THotKeys> CreateSystemHotKeys(QObject *parent = nullptr);

}  // namespace zt::hotkeys
