// The hot-key box: what a key press gives, read through the one key table, and the combinations the
// Hotkeys dialog refuses.
#include "office/HotKey.h"

#include "hotkeys/HotKeyValue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <X11/keysym.h>

using namespace zt::hotkeys;

namespace {

constexpr std::uint16_t kShift = kHotKeyShift, kCtrl = kHotKeyCtrl, kAlt = kHotKeyAlt;

// Turns the modifier bits of a hot-key value into Qt modifiers so that a case written as a value
// can be pressed, for example kShift | kCtrl gives ShiftModifier | ControlModifier; the key bits
// are ignored.
Qt::KeyboardModifiers qtModifiers(std::uint16_t value) {
    Qt::KeyboardModifiers m;
    if (value & kShift) m |= Qt::ShiftModifier;
    if (value & kCtrl) m |= Qt::ControlModifier;
    if (value & kAlt) m |= Qt::AltModifier;
    return m;
}

class HotKeyBox : public ::testing::Test {
protected:
    void SetUp() override {
        form.setLayout(new QVBoxLayout);
        box = new THotKey(&form);
        box->SetInvalidKeys(THotKey::hcNone | THotKey::hcShift);
        other = new QLineEdit(&form);
        label = new QLabel(QStringLiteral("&In:"), &form);
        label->setBuddy(other);
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(box), static_cast<QWidget *>(other)})
            form.layout()->addWidget(w);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    }

    // A press as the desktop reports it: the Qt key, and the keysym (0 where the platform gives none).
    void press(int qtKey, Qt::KeyboardModifiers modifiers, std::uint32_t keysym) {
        // Qt sends ShortcutOverride before a key press, so the box gets its chance to claim a
        // combination that a shortcut would otherwise take; the release completes the press.
        QKeyEvent override(QEvent::ShortcutOverride, qtKey, modifiers, 0, keysym, 0);
        QApplication::sendEvent(box, &override);
        QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, 0, keysym, 0);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, 0, keysym, 0);
        QApplication::sendEvent(box, &up);
    }

    QWidget form;
    THotKey *box = nullptr;
    QLineEdit *other = nullptr;
    QLabel *label = nullptr;
};

// Every key of the table, pressed with Ctrl+Alt, as a keysym and as a Qt key alone, gives its own code;
// the box shows the value as its text, and two codes on one key (Print) both come back as the one a press gives.
TEST_F(HotKeyBox, EveryKeyOfTheTableIsCapturedFromItsKeysymAndFromItsQtKey) {
    int keys = 0;
    // Walks every virtual key from 1 to 255 and skips those the table does not map; keys counts
    // the mapped ones.
    for (int vk = 1; vk < 256; ++vk) {
        const std::optional<THotKeyKey> key = HotKeyKeyOf(std::uint8_t(vk));
        if (!key) continue;
        ++keys;
        // Print is one key under two codes: 0x2A and 0x2C both expect Ctrl+Alt+0x2C, the code a
        // press gives.
        const std::uint16_t expected = kCtrl | kAlt | (vk == 0x2A ? 0x2C : vk);
        // Keypad keys add KeypadModifier, which tells them from main keys with the same Qt key.
        const Qt::KeyboardModifiers mods =
            Qt::ControlModifier | Qt::AltModifier | (key->keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Each key is pressed once with its keysym and once with keysym 0, so both ways of reading
        // a press are checked.
        for (bool withKeysym : {true, false}) {
            box->SetHotKey(0);
            press(key->qtKey, mods, withKeysym ? key->keysym : 0);
            EXPECT_EQ(box->HotKey(), expected) << "virtual key 0x" << std::hex << vk << (withKeysym ? " keysym" : " Qt key");
        }
        // Only the text after the last of the two presses is compared.
        EXPECT_EQ(box->text(), THotKey::Text(expected));
        EXPECT_NE(box->text(), QStringLiteral("None"));
    }
    // The grouped sum comes to 111 mapped keys.
    EXPECT_EQ(keys, 26 + 10 + 10 + 24 + 23 + 6 + 12);
}

TEST_F(HotKeyBox, RefusedCombinationsLeaveNoneAndTheOthersAreKept) {
    struct Case {
        const char *what;
        std::uint16_t modifiers;
        bool refused;
    };
    // All eight modifier combinations; only no modifier and Shift alone match SetUp's refused
    // setting.
    const Case cases[] = {
        {"no modifier", 0, true},
        {"Shift alone", kShift, true},
        {"Ctrl", kCtrl, false},
        {"Alt", kAlt, false},
        {"Shift+Ctrl", kShift | kCtrl, false},
        {"Shift+Alt", kShift | kAlt, false},
        {"Ctrl+Alt", kCtrl | kAlt, false},
        {"Shift+Ctrl+Alt", kShift | kCtrl | kAlt, false},
    };
    const std::pair<int, std::uint32_t> keys[] = {{'K', XK_k}, {0x75, XK_F6}, {0x24, XK_Home}};
    for (const Case &c : cases) {
        for (auto [vk, keysym] : keys) {
            // The box starts holding Ctrl+Alt+Z, so a refused press must clear it to 0 and None
            // rather than leave the old value.
            box->SetHotKey(kCtrl | kAlt | 'Z');
            // With Shift the desktop reports the letter's upper-case keysym; the other keys report
            // the same keysym either way.
            const std::uint32_t reported = (c.modifiers & kShift) && vk == 'K' ? XK_K : keysym;
            press(HotKeyKeyOf(std::uint8_t(vk))->qtKey, qtModifiers(c.modifiers), reported);
            // An accepted press holds modifiers | vk; for example Shift+Ctrl on 'K' holds kShift |
            // kCtrl | 'K'.
            EXPECT_EQ(box->HotKey(), c.refused ? 0 : (c.modifiers | vk)) << c.what << " + 0x" << std::hex << vk;
            EXPECT_EQ(box->text(), c.refused ? QStringLiteral("None") : THotKey::Text(c.modifiers | vk)) << c.what;
        }
    }
    // What the box refuses is its own setting.
    box->SetInvalidKeys(THotKey::hcCtrlAlt);
    // SetInvalidKeys replaces the refused set: plain K is now accepted and Ctrl+Alt+K refused.
    press(Qt::Key_K, Qt::NoModifier, XK_k);
    EXPECT_EQ(box->HotKey(), 'K');
    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k);
    EXPECT_EQ(box->HotKey(), 0);
}

// A press reports the symbol the modifiers make; the value names the key.
TEST_F(HotKeyBox, ShiftedAndModifiedSymbolsAreReadAsTheirKey) {
    struct Case {
        const char *what;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t keysym;
        std::uint16_t expected;
    };
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    // Each case reports the Qt key and keysym that the modifiers produce, such as Key_Exclam for
    // Shift+1, while the expected value names the unmodified key.
    const Case cases[] = {
        {"Shift+Ctrl+1", Qt::Key_Exclam, shiftCtrl, XK_exclam, kShift | kCtrl | '1'},
        {"Shift+Ctrl+0", Qt::Key_ParenRight, shiftCtrl, XK_parenright, kShift | kCtrl | '0'},
        {"Shift+Ctrl+A", Qt::Key_A, shiftCtrl, XK_A, kShift | kCtrl | 'A'},
        {"Shift+Ctrl+comma", Qt::Key_Less, shiftCtrl, XK_less, kShift | kCtrl | 0xBC},
        {"Ctrl+the key beside left Shift", Qt::Key_Less, Qt::ControlModifier, XK_less, kCtrl | 0xE2},
        {"Shift+Ctrl+slash", Qt::Key_Question, shiftCtrl, XK_question, kShift | kCtrl | 0xBF},
        {"Shift+Ctrl+Tab", Qt::Key_Backtab, shiftCtrl, XK_ISO_Left_Tab, kShift | kCtrl | 0x09},
        {"Ctrl+Pause", Qt::Key_Pause, Qt::ControlModifier, XK_Break, kCtrl | 0x13},
        {"Alt+Print", Qt::Key_Print, Qt::AltModifier, XK_Sys_Req, kAlt | 0x2C},
        {"Ctrl+keypad 5", Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, XK_KP_5, kCtrl | 0x65},
        {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, XK_5, kCtrl | '5'},
    };
    // As above, each case is read once from its keysym and once from its Qt key alone.
    for (const Case &c : cases) {
        for (bool withKeysym : {true, false}) {
            box->SetHotKey(0);
            press(c.qtKey, c.modifiers, withKeysym ? c.keysym : 0);
            EXPECT_EQ(box->HotKey(), c.expected) << c.what << (withKeysym ? " keysym" : " Qt key");
        }
    }
}

// Modifier keys on their own, Caps Lock and a key missing from the table must leave Ctrl+Q held
// and shown.
TEST_F(HotKeyBox, KeysThatAreNoHotKeyChangeNothing) {
    box->SetHotKey(kCtrl | 'Q');
    press(Qt::Key_Control, Qt::ControlModifier, XK_Control_L);
    press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, XK_Alt_L);
    press(Qt::Key_CapsLock, Qt::ControlModifier, XK_Caps_Lock);
    press(Qt::Key_Eacute, Qt::ControlModifier, XK_eacute);  // not a key of the table
    EXPECT_EQ(box->HotKey(), kCtrl | 'Q');
    EXPECT_EQ(box->text(), THotKey::Text(kCtrl | 'Q'));
}

// Alt+I is the box's while it has the focus, not the label's accelerator; plain Tab still moves on.
TEST_F(HotKeyBox, AltLettersAreCapturedAndPlainTabMovesTheFocus) {
    QTest::keyClick(box, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->HotKey(), kAlt | 'I');
    // Tab without a modifier is not captured: the focus moves to the line edit and the held value
    // stays.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(box->HotKey(), kAlt | 'I');
}

// Uses a box that is never shown, and checks only SetHotKey, HotKey and text.
TEST(HotKeyValueText, TheBoxShowsWhatItHolds) {
    struct Case {
        int set;
        std::uint16_t held;
        QString text;
    };
    const Case cases[] = {
        {0, 0, QStringLiteral("None")},
        {kCtrl | kAlt | 0x74, kCtrl | kAlt | 0x74, QStringLiteral("Ctrl+Alt+F5")},
        {kShift | kCtrl | 'A', kShift | kCtrl | 'A', QStringLiteral("Ctrl+Shift+A")},
        {0x10000 | kAlt | 0x21, kAlt | 0x21, QStringLiteral("Alt+PgUp")},  // only the low 16 bits
        {kCtrl | 0x1000 | 'B', kCtrl | 0x1000 | 'B', QStringLiteral("Ctrl+B")},  // unused bits are kept
        {kCtrl | 0x07, kCtrl | 0x07, QStringLiteral("Ctrl+0x07")},               // a code no key has
    };
    // Each case builds a fresh box, so no value is left over from the case before.
    for (const Case &c : cases) {
        THotKey box;
        box.SetHotKey(c.set);
        EXPECT_EQ(box.HotKey(), c.held) << std::hex << c.set;
        EXPECT_EQ(box.text(), c.text) << std::hex << c.set;
    }
}

}  // namespace
