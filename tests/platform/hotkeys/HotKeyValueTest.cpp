#include "hotkeys/HotKeyValue.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <map>
#include <ostream>

namespace zt::hotkeys {
void PrintTo(const THotKeyCombo &combo, std::ostream *out) {
    const char *name = XKeysymToString(combo.keysym);
    *out << (combo.ctrl ? "Ctrl+" : "") << (combo.alt ? "Alt+" : "") << (combo.shift ? "Shift+" : "")
         << (name ? name : "?");
}
}  // namespace zt::hotkeys

using namespace zt::hotkeys;

namespace {

// Every virtual-key code that names a hot key, with its keysym on a US layout; every other code names none.
const std::map<int, std::uint32_t> &expectedKeys() {
    static const std::map<int, std::uint32_t> keys = [] {
        std::map<int, std::uint32_t> k;
        for (int c = 'A'; c <= 'Z'; ++c) k[c] = XK_a + (c - 'A');
        for (int c = '0'; c <= '9'; ++c) k[c] = XK_0 + (c - '0');
        for (int n = 0; n < 24; ++n) k[0x70 + n] = XK_F1 + n;
        for (int n = 0; n < 10; ++n) k[0x60 + n] = XK_KP_0 + n;
        const std::pair<int, std::uint32_t> rows[] = {
            // keypad operators
            {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
            {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide}, {0x0C, XK_KP_Begin},
            // navigation and editing
            {0x21, XK_Prior}, {0x22, XK_Next}, {0x23, XK_End}, {0x24, XK_Home}, {0x25, XK_Left}, {0x26, XK_Up},
            {0x27, XK_Right}, {0x28, XK_Down}, {0x2D, XK_Insert}, {0x2E, XK_Delete}, {0x08, XK_BackSpace},
            {0x09, XK_Tab}, {0x0D, XK_Return}, {0x1B, XK_Escape}, {0x20, XK_space}, {0x13, XK_Pause},
            {0x2C, XK_Print}, {0x2A, XK_Print}, {0x29, XK_Select}, {0x2B, XK_Execute}, {0x2F, XK_Help},
            {0x5D, XK_Menu},
            // punctuation
            {0xBA, XK_semicolon}, {0xBB, XK_equal}, {0xBC, XK_comma}, {0xBD, XK_minus}, {0xBE, XK_period},
            {0xBF, XK_slash}, {0xC0, XK_grave}, {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
            {0xDD, XK_bracketright}, {0xDE, XK_apostrophe}, {0xE2, XK_less},
        };
        for (auto [code, sym] : rows) k[code] = sym;
        return k;
    }();
    return keys;
}

TEST(HotKeyValue, EveryVirtualKeyCodeHasItsUsLayoutKeysymOrNone) {
    for (int vk = 0; vk < 256; ++vk) {
        auto it = expectedKeys().find(vk);
        const std::uint32_t expected = it == expectedKeys().end() ? 0 : it->second;
        EXPECT_EQ(KeysymOfVirtualKey(std::uint8_t(vk)), expected) << "virtual key 0x" << std::hex << vk;
    }
    // Modifier and lock keys are not hot keys of their own.
    for (int vk : {0x10, 0x11, 0x12, 0x14, 0x5B, 0x5C, 0x90, 0x91}) EXPECT_EQ(expectedKeys().count(vk), 0u);
}

// The table read backwards, as a key press is: every key's keysym, and its modified symbol with the
// modifier that makes it, give its code again; keysyms of no key give 0.
TEST(HotKeyValue, EveryKeysymAPressReportsGivesItsCodeBack) {
    for (int vk = 1; vk < 256; ++vk) {
        const std::optional<THotKeyKey> key = HotKeyKeyOf(std::uint8_t(vk));
        if (!key) continue;
        const int press = vk == 0x2A ? 0x2C : vk;  // one Print key
        EXPECT_EQ(VirtualKeyOfKeysym(key->keysym, false), press) << "virtual key 0x" << std::hex << vk;
        EXPECT_EQ(KeysymOfVirtualKey(std::uint8_t(vk)), key->keysym);
        const bool byShift = key->otherKeysym != XK_Break && key->otherKeysym != XK_Sys_Req;
        // Shift+102nd key gives "greater", as Shift+period does: read as the period key.
        if (key->otherKeysym != 0 && vk != 0xE2) {
            EXPECT_EQ(VirtualKeyOfKeysym(key->otherKeysym, byShift), press) << "modified 0x" << std::hex << vk;
        }
    }
    for (int sym : {XK_Shift_L, XK_Control_L, XK_Num_Lock, XK_eacute, XK_KP_Insert, 0})
        EXPECT_EQ(VirtualKeyOfKeysym(std::uint32_t(sym), false), 0) << std::hex << sym;
}

TEST(HotKeyValue, ModifierBitsAndUnusedBits) {
    struct Case {
        std::uint16_t value;
        std::optional<THotKeyCombo> combo;
    };
    const Case cases[] = {
        {'A', THotKeyCombo{XK_a, false, false, false}},
        {0x2000 | 'A', THotKeyCombo{XK_a, true, false, false}},
        {0x4000 | 0x75, THotKeyCombo{XK_F6, false, true, false}},
        {0x8000 | 0x24, THotKeyCombo{XK_Home, false, false, true}},
        {0xE000 | 0xBA, THotKeyCombo{XK_semicolon, true, true, true}},
        {0xC000 | 0x1000 | '7', THotKeyCombo{XK_7, false, true, true}},  // bit 12 makes no difference
        {0x1F00 | 0x60, THotKeyCombo{XK_KP_0, false, false, false}},      // bits 8-12 are ignored
        {0, std::nullopt},
        {0xE000, std::nullopt},                                           // modifiers without a key
        {0x4000 | 0x11, std::nullopt},                                    // Ctrl as the key itself
    };
    for (const Case &c : cases) EXPECT_EQ(DecodeHotKey(c.value), c.combo) << "value 0x" << std::hex << c.value;
}

}  // namespace
