// The X11 backend against a real server (Xvfb), with a second display connection as "another program"
// and key presses from xdotool.
#include "hotkeys/HotKeys.h"
#include "hotkeys/HotKeyValue.h"

#include "XInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib last: its macros clash with the headers above.
#include "XOtherClient.h"

using namespace zt::hotkeys;
using zt::testing::Xdotool;

namespace {

constexpr std::uint16_t kCtrl = kHotKeyCtrl, kAlt = kHotKeyAlt, kShift = kHotKeyShift;
constexpr std::uint16_t kF5 = 0x74, kF6 = 0x75, kF7 = 0x76, kF8 = 0x77, kF9 = 0x78;

using OtherClient = zt::testing::XOtherClient;

// The lock modifiers of Xvfb's default keyboard: Caps Lock and Num Lock (Mod2); Scroll Lock has no modifier.
const unsigned kLockCombos[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(other.display(), nullptr) << "these tests run under an X server";
        keys = CreateSystemHotKeys();
        ASSERT_TRUE(keys->Available());
        keys->OnHotKey = [this](int id) {
            pressed.push_back(id);
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        };
    }

    // Waits, running the message loop, until the presses reported are these.
    bool pressedBecomes(const std::vector<int> &expected) {
        if (QTest::qWaitFor([&] { return pressed == expected; })) return true;
        ADD_FAILURE() << "pressed " << ::testing::PrintToString(pressed);
        return false;
    }

    OtherClient other;
    std::unique_ptr<THotKeys> keys;
    std::vector<int> pressed;
};

TEST_F(X11HotKeys, ARegisteredKeyIsHeldInEveryLockCombinationUntilUnregistered) {
    ASSERT_TRUE(keys->Register(0, kCtrl | kAlt | kF5)) << keys->LastError().toStdString();
    const unsigned f5 = other.code(XK_F5);
    for (unsigned locks : kLockCombos)
        EXPECT_FALSE(other.CanGrab(f5, ControlMask | Mod1Mask | locks)) << "locks " << locks;
    EXPECT_TRUE(other.CanGrab(f5, ControlMask)) << "only the registered modifiers are held";

    keys->Unregister(0);
    EXPECT_FALSE(keys->Registered(0));
    for (unsigned locks : kLockCombos) EXPECT_TRUE(other.CanGrab(f5, ControlMask | Mod1Mask | locks));
}

TEST_F(X11HotKeys, AKeyAnotherProgramHoldsInAnyLockCombinationIsRefusedAndNothingOfItKept) {
    const unsigned f6 = other.code(XK_F6);
    ASSERT_TRUE(other.Grab(f6, ShiftMask | ControlMask | Mod2Mask));

    EXPECT_FALSE(keys->Register(3, kShift | kCtrl | kF6));
    EXPECT_FALSE(keys->Registered(3));
    EXPECT_EQ(keys->LastError(), QStringLiteral("another program holds the key"));
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(LockMask | Mod2Mask)})
        EXPECT_TRUE(other.CanGrab(f6, ShiftMask | ControlMask | locks)) << "a combination granted before the refusal was kept";

    other.Ungrab(f6, ShiftMask | ControlMask | Mod2Mask);
    EXPECT_TRUE(keys->Register(3, kShift | kCtrl | kF6)) << "the refusal left nothing behind";
}

TEST_F(X11HotKeys, APressReachesOnHotKeyWithNumLockOffAndOn) {
    ASSERT_TRUE(keys->Register(4, kCtrl | kShift | kF7));
    ASSERT_TRUE(keys->Register(5, kCtrl | kF7));
    ASSERT_TRUE(Xdotool({"key", "ctrl+shift+F7"}));
    EXPECT_TRUE(pressedBecomes(std::vector<int>{4}));

    ASSERT_TRUE(Xdotool({"key", "Num_Lock"}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+F7"}));
    ASSERT_TRUE(Xdotool({"key", "Num_Lock"}));
    EXPECT_TRUE(pressedBecomes(std::vector<int>{4, 5}));

    keys->Unregister(5);
    ASSERT_TRUE(Xdotool({"key", "ctrl+F7"}));
    ASSERT_TRUE(Xdotool({"key", "ctrl+shift+F7"}));
    EXPECT_TRUE(pressedBecomes(std::vector<int>{4, 5, 4}));
    QTest::qWait(50);  // time for a wrong report to arrive
    EXPECT_EQ(pressed, (std::vector<int>{4, 5, 4})) << "a released key is no longer reported";
}

// Letting a key go waits for the server's answer, which reads a press of another key off the connection
// with it; the socket then announces nothing more, and the press must not wait for the next event.
TEST_F(X11HotKeys, APressThatArrivesWhileAnotherKeyIsLetGoIsReported) {
    ASSERT_TRUE(keys->Register(6, kCtrl | kShift | kF5));
    ASSERT_TRUE(keys->Register(7, kCtrl | kShift | kF6));
    QCoreApplication::sendPostedEvents();  // what the registrations queued has run
    ASSERT_TRUE(Xdotool({"key", "ctrl+shift+F5"}));
    keys->Unregister(7);
    EXPECT_TRUE(pressedBecomes(std::vector<int>{6}));
}

TEST_F(X11HotKeys, AKeyMovedToAnotherKeyCodeIsGrabbedThereAgain) {
    const unsigned oldCode = other.code(XK_F8);
    ASSERT_NE(oldCode, 0u);
    // A key code of the server's range that carries no keysym.
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(other.display(), &minCode, &maxCode);
    unsigned spare = 0;
    for (int code = maxCode; code >= minCode && spare == 0; --code) {
        KeySym *syms = XGetKeyboardMapping(other.display(), KeyCode(code), 1, &perCode);
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && syms[i] == NoSymbol;
        XFree(syms);
        if (empty) spare = unsigned(code);
    }
    ASSERT_NE(spare, 0u);

    ASSERT_TRUE(keys->Register(2, kCtrl | kAlt | kF8));
    auto remap = [&](unsigned code, KeySym sym) {
        KeySym syms[] = {sym, NoSymbol};
        XChangeKeyboardMapping(other.display(), int(code), 2, syms, 1);
        XSync(other.display(), False);
    };
    remap(spare, XK_F8);
    remap(oldCode, NoSymbol);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.CanGrab(spare, ControlMask | Mod1Mask); }));
    EXPECT_TRUE(other.CanGrab(oldCode, ControlMask | Mod1Mask)) << "the grab of the old key code was kept";

    remap(oldCode, XK_F8);
    remap(spare, NoSymbol);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.CanGrab(oldCode, ControlMask | Mod1Mask); }));
}

TEST_F(X11HotKeys, AltIsTheModifierTheKeyboardPutsItOn) {
    Display *d = other.display();
    XModifierKeymap *saved = XGetModifierMapping(d);
    XModifierKeymap *moved = XGetModifierMapping(d);
    // Alt's keys move from Mod1 to Mod3 (empty on Xvfb).
    for (int k = 0; k < moved->max_keypermod; ++k) {
        moved->modifiermap[Mod3MapIndex * moved->max_keypermod + k] = moved->modifiermap[Mod1MapIndex * moved->max_keypermod + k];
        moved->modifiermap[Mod1MapIndex * moved->max_keypermod + k] = 0;
    }
    const unsigned f9 = other.code(XK_F9);

    ASSERT_TRUE(keys->Register(1, kAlt | kF9));
    ASSERT_FALSE(other.CanGrab(f9, Mod1Mask));
    ASSERT_EQ(XSetModifierMapping(d, moved), MappingSuccess);
    XSync(d, False);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.CanGrab(f9, Mod3Mask); }));
    EXPECT_TRUE(other.CanGrab(f9, Mod1Mask));

    keys->Unregister(1);
    ASSERT_TRUE(keys->Register(1, kAlt | kF9)) << "a key registered under the new mapping";
    EXPECT_FALSE(other.CanGrab(f9, Mod3Mask | Mod2Mask));
    EXPECT_TRUE(other.CanGrab(f9, Mod1Mask));

    ASSERT_EQ(XSetModifierMapping(d, saved), MappingSuccess);
    XSync(d, False);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.CanGrab(f9, Mod1Mask); }));
    XFreeModifiermap(moved);
    XFreeModifiermap(saved);
}

TEST_F(X11HotKeys, EveryCommonKeyOfTheTableIsOnTheUsLayout) {
    // Keys a 105-key keyboard has; Select, Execute, Help, the keypad's separator and F13 to F24 may not be.
    for (int vk = 0; vk < 256; ++vk) {
        const std::uint32_t sym = KeysymOfVirtualKey(std::uint8_t(vk));
        if (sym == 0 || sym == XK_Select || sym == XK_Execute || sym == XK_Help || sym == XK_KP_Separator ||
            (sym >= XK_F13 && sym <= XK_F24))
            continue;
        EXPECT_NE(other.code(sym), 0u) << XKeysymToString(sym);
    }
}

}  // namespace
