#include "hotkeys/HotKeyValue.h"

#include <Qt>

#include <X11/keysym.h>

namespace zt::hotkeys {

namespace {

// Keys that are not in a contiguous run; the runs (letters, digits, keypad digits, F-keys) follow in code.
constexpr THotKeyKey kKeys[] = {
    {0x08, XK_BackSpace, 0, Qt::Key_Backspace},  {0x09, XK_Tab, XK_ISO_Left_Tab, Qt::Key_Tab},
    {0x0C, XK_KP_Begin, 0, Qt::Key_Clear, true}, {0x0D, XK_Return, 0, Qt::Key_Return},
    {0x13, XK_Pause, XK_Break, Qt::Key_Pause},   {0x1B, XK_Escape, 0, Qt::Key_Escape},
    {0x20, XK_space, 0, Qt::Key_Space},          {0x21, XK_Prior, 0, Qt::Key_PageUp},
    {0x22, XK_Next, 0, Qt::Key_PageDown},        {0x23, XK_End, 0, Qt::Key_End},
    {0x24, XK_Home, 0, Qt::Key_Home},            {0x25, XK_Left, 0, Qt::Key_Left},
    {0x26, XK_Up, 0, Qt::Key_Up},                {0x27, XK_Right, 0, Qt::Key_Right},
    {0x28, XK_Down, 0, Qt::Key_Down},            {0x29, XK_Select, 0, Qt::Key_Select},
    {0x2A, XK_Print, XK_Sys_Req, Qt::Key_Print}, {0x2B, XK_Execute, 0, Qt::Key_Execute},
    {0x2C, XK_Print, XK_Sys_Req, Qt::Key_Print}, {0x2D, XK_Insert, 0, Qt::Key_Insert},
    {0x2E, XK_Delete, 0, Qt::Key_Delete},        {0x2F, XK_Help, 0, Qt::Key_Help},
    {0x5D, XK_Menu, 0, Qt::Key_Menu},
    // keypad operators
    {0x6A, XK_KP_Multiply, 0, Qt::Key_Asterisk, true}, {0x6B, XK_KP_Add, 0, Qt::Key_Plus, true},
    {0x6C, XK_KP_Separator, 0, Qt::Key_Comma, true},   {0x6D, XK_KP_Subtract, 0, Qt::Key_Minus, true},
    {0x6E, XK_KP_Decimal, 0, Qt::Key_Period, true},    {0x6F, XK_KP_Divide, 0, Qt::Key_Slash, true},
    // punctuation, by the key's keysyms on a US layout
    {0xBA, XK_semicolon, XK_colon, Qt::Key_Semicolon},        {0xBB, XK_equal, XK_plus, Qt::Key_Equal},
    {0xBC, XK_comma, XK_less, Qt::Key_Comma},                 {0xBD, XK_minus, XK_underscore, Qt::Key_Minus},
    {0xBE, XK_period, XK_greater, Qt::Key_Period},            {0xBF, XK_slash, XK_question, Qt::Key_Slash},
    {0xC0, XK_grave, XK_asciitilde, Qt::Key_QuoteLeft},       {0xDB, XK_bracketleft, XK_braceleft, Qt::Key_BracketLeft},
    {0xDC, XK_backslash, XK_bar, Qt::Key_Backslash},          {0xDD, XK_bracketright, XK_braceright, Qt::Key_BracketRight},
    {0xDE, XK_apostrophe, XK_quotedbl, Qt::Key_Apostrophe},   {0xE2, XK_less, XK_greater, Qt::Key_Less},
};

// The shifted digits of a US layout, 0 to 9.
constexpr std::uint32_t kShiftedDigits[] = {XK_parenright, XK_exclam, XK_at,        XK_numbersign, XK_dollar,
                                            XK_percent,    XK_asciicircum, XK_ampersand, XK_asterisk, XK_parenleft};

// The code of a pressed key: the first key of the table that matches in the preferred column, else in
// the other one. Print is 0x2C (Print Screen); 0x2A names it too but is never what a press gives.
template <class Match>
std::uint8_t findKey(Match match) {
    for (int pass = 0; pass < 2; ++pass)
        for (int vk = 1; vk < 256; ++vk)
            if (std::optional<THotKeyKey> key = HotKeyKeyOf(std::uint8_t(vk)); vk != 0x2A && key && match(*key, pass == 0))
                return std::uint8_t(vk);
    return 0;
}

}  // namespace

std::optional<THotKeyKey> HotKeyKeyOf(std::uint8_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return THotKeyKey{vk, std::uint32_t(XK_a + (vk - 'A')), std::uint32_t(XK_A + (vk - 'A')), Qt::Key_A + (vk - 'A')};
    if (vk >= '0' && vk <= '9')
        return THotKeyKey{vk, std::uint32_t(XK_0 + (vk - '0')), kShiftedDigits[vk - '0'], Qt::Key_0 + (vk - '0')};
    if (vk >= 0x60 && vk <= 0x69)
        return THotKeyKey{vk, std::uint32_t(XK_KP_0 + (vk - 0x60)), 0, Qt::Key_0 + (vk - 0x60), true};
    if (vk >= 0x70 && vk <= 0x87) return THotKeyKey{vk, std::uint32_t(XK_F1 + (vk - 0x70)), 0, Qt::Key_F1 + (vk - 0x70)};
    for (const THotKeyKey &key : kKeys)
        if (key.virtualKey == vk) return key;
    return std::nullopt;
}

std::uint32_t KeysymOfVirtualKey(std::uint8_t vk) {
    const std::optional<THotKeyKey> key = HotKeyKeyOf(vk);
    return key ? key->keysym : 0;
}

std::uint8_t VirtualKeyOfKeysym(std::uint32_t keysym, bool shift) {
    if (keysym == 0) return 0;
    // First the column the modifier makes likelier, then the other one.
    return findKey([&](const THotKeyKey &key, bool preferred) {
        return (preferred != shift ? key.keysym : key.otherKeysym) == keysym;
    });
}

std::uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad, bool shift) {
    if (qtKey == 0) return 0;
    if (qtKey == Qt::Key_Backtab) return '\t';
    // Qt names a Latin-1 symbol by its upper-case code, which is the keysym of the upper-case symbol.
    const auto shiftedSymbol = [](const THotKeyKey &key) {
        return key.otherKeysym < 0x100 && key.otherKeysym != 0 ? int(key.otherKeysym) : 0;
    };
    return findKey([&](const THotKeyKey &key, bool preferred) {
        if (key.keypad != keypad) return false;
        return preferred != shift ? key.qtKey == qtKey : shiftedSymbol(key) == qtKey;
    });
}

std::optional<THotKeyCombo> DecodeHotKey(std::uint16_t value) {
    const std::uint32_t keysym = KeysymOfVirtualKey(std::uint8_t(value & 0xFF));
    if (keysym == 0) return std::nullopt;
    return THotKeyCombo{keysym, (value & kHotKeyShift) != 0, (value & kHotKeyCtrl) != 0, (value & kHotKeyAlt) != 0};
}

}  // namespace zt::hotkeys
