#include "hotkeys/HotKeyValue.h"

#include <X11/keysym.h>

namespace zt::hotkeys {

namespace {

struct KeyRow {
    std::uint8_t virtualKey;
    std::uint32_t keysym;
};

// Keys that are not in a contiguous run; the runs (letters, digits, keypad digits, F-keys) follow in code.
constexpr KeyRow kKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},       {0x0C, XK_KP_Begin},  {0x0D, XK_Return},
    {0x13, XK_Pause},     {0x1B, XK_Escape},    {0x20, XK_space},     {0x21, XK_Prior},
    {0x22, XK_Next},      {0x23, XK_End},       {0x24, XK_Home},      {0x25, XK_Left},
    {0x26, XK_Up},        {0x27, XK_Right},     {0x28, XK_Down},      {0x29, XK_Select},
    {0x2A, XK_Print},     {0x2B, XK_Execute},   {0x2C, XK_Print},     {0x2D, XK_Insert},
    {0x2E, XK_Delete},    {0x2F, XK_Help},      {0x5D, XK_Menu},
    // keypad operators
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},  {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    // punctuation, by the key's keysym on a US layout
    {0xBA, XK_semicolon}, {0xBB, XK_equal},     {0xBC, XK_comma},     {0xBD, XK_minus},
    {0xBE, XK_period},    {0xBF, XK_slash},     {0xC0, XK_grave},     {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe}, {0xE2, XK_less},
};

}  // namespace

std::uint32_t KeysymOfVirtualKey(std::uint8_t vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    for (const KeyRow &row : kKeys)
        if (row.virtualKey == vk) return row.keysym;
    return 0;
}

std::optional<THotKeyCombo> DecodeHotKey(std::uint16_t value) {
    const std::uint32_t keysym = KeysymOfVirtualKey(std::uint8_t(value & 0xFF));
    if (keysym == 0) return std::nullopt;
    return THotKeyCombo{keysym, (value & kHotKeyShift) != 0, (value & kHotKeyCtrl) != 0, (value & kHotKeyAlt) != 0};
}

}  // namespace zt::hotkeys
