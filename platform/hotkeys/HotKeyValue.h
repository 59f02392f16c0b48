#pragma once
// The stored hot-key value, as the hot-key control writes it and the shared database keeps it: bits 0-7
// the virtual-key code, bit 13 Shift, bit 14 Ctrl, bit 15 Alt, bits 8-12 unused. One table, read in both
// directions, ties each virtual-key code to the X11 keysym of that key on a US layout (which the grab
// uses and a key press carries) and to the Qt key that names it on screen.

#include <cstdint>
#include <optional>

namespace zt::hotkeys {

inline constexpr std::uint16_t kHotKeyShift = 0x2000;
inline constexpr std::uint16_t kHotKeyCtrl = 0x4000;
inline constexpr std::uint16_t kHotKeyAlt = 0x8000;
inline constexpr std::uint16_t kHotKeyModifiers = kHotKeyShift | kHotKeyCtrl | kHotKeyAlt;

struct THotKeyCombo {
    std::uint32_t keysym = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    friend bool operator==(const THotKeyCombo &, const THotKeyCombo &) = default;
};

// One key of the table.
struct THotKeyKey {
    std::uint8_t virtualKey = 0;
    std::uint32_t keysym = 0;
    // What a press of the key reports with a modifier held on a US layout, where that differs: the
    // shifted symbol for most keys, Break for Ctrl+Pause, Sys_Req for Alt+Print; 0 when none.
    std::uint32_t otherKeysym = 0;
    int qtKey = 0;  // a Qt::Key
    bool keypad = false;
};

// The key of a virtual-key code, or none for a code that names no key a hot key can use.
std::optional<THotKeyKey> HotKeyKeyOf(std::uint8_t virtualKey);
// The keysym of a virtual-key code, or 0 for a code that names no key a hot key can use.
std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey);

// The virtual-key code of a pressed key from the keysym its press reported, 0 when it is no key of the
// table. shift: Shift was held, so that a symbol two keys can give (Shift+comma and the key beside the
// left Shift both give "less") is read as the shifted one. Two codes share Print; a press gives 0x2C.
std::uint8_t VirtualKeyOfKeysym(std::uint32_t keysym, bool shift);
// The same from the Qt key of a press (where the platform reports no keysym).
std::uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad, bool shift);

// None when the value's key is not in the table.
std::optional<THotKeyCombo> DecodeHotKey(std::uint16_t value);

}  // namespace zt::hotkeys
