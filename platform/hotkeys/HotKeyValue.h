#pragma once
// The stored hot-key value, as the hot-key control writes it and the shared database keeps it: bits 0-7
// the virtual-key code, bit 13 Shift, bit 14 Ctrl, bit 15 Alt, bits 8-12 unused. One table turns the
// virtual-key code into the X11 keysym of that key on a US layout.

#include <cstdint>
#include <optional>

namespace zt::hotkeys {

inline constexpr std::uint16_t kHotKeyShift = 0x2000;
inline constexpr std::uint16_t kHotKeyCtrl = 0x4000;
inline constexpr std::uint16_t kHotKeyAlt = 0x8000;

struct THotKeyCombo {
    std::uint32_t keysym = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    friend bool operator==(const THotKeyCombo &, const THotKeyCombo &) = default;
};

// The keysym of a virtual-key code, or 0 for a code that names no key a hot key can use.
std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey);

// None when the value's key is not in the table.
std::optional<THotKeyCombo> DecodeHotKey(std::uint16_t value);

}  // namespace zt::hotkeys
