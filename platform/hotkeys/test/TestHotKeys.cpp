/*
 * grab refuses any combination recorded by HoldElsewhere. Press decodes a value, finds the first
 * id in the shared key map that holds that combination, and queues it through pressed.
 */
#include "hotkeys/test/TestHotKeys.h"

#include <algorithm>

namespace zt::hotkeys {

void TTestHotKeys::HoldElsewhere(std::uint16_t value) {
    if (std::optional<THotKeyCombo> combo = DecodeHotKey(value)) heldElsewhere_.push_back(*combo);
}

bool TTestHotKeys::Press(std::uint16_t value) {
    const std::optional<THotKeyCombo> combo = DecodeHotKey(value);
    if (!combo) return false;
    for (const auto &[id, held] : keys()) {
        // Compared exactly, so a value that decodes to any other combination presses nothing.
        if (held == *combo) {
            pressed(id);
            return true;
        }
    }
    return false;
}

std::optional<QString> TTestHotKeys::grab(int, const THotKeyCombo &combo) {
    if (std::find(heldElsewhere_.begin(), heldElsewhere_.end(), combo) != heldElsewhere_.end())
        return QStringLiteral("another program holds the key");
    return std::nullopt;
}

}  // namespace zt::hotkeys
