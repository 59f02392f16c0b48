// Every key of the table, end to end on a real X server: pressed with Ctrl into the hot-key box, stored
// as the value the box writes, grabbed from that value, and pressed again to reach the grab. Keys that
// the server's layout lacks are first put on spare key codes, as a keyboard that has them would.
#include "office/DefaultsDialog.h"
#include "office/HotKey.h"
#include "office/HotKeysDialog.h"
#include "office/WorkWeekDialog.h"

#include "WidgetTesting.h"

#include "datetime/FormatSettings.h"

#include "hotkeys/HotKeyValue.h"
#include "hotkeys/HotKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib last: its macros clash with the headers above.
#include "XOtherClient.h"

using namespace zt::hotkeys;
using zt::testing::XOtherClient;

namespace {

// Puts each keysym that no key code carries on a key code that carries nothing; false when the server
// has too few spare codes.
bool mapMissingKeysyms(Display *display, const std::vector<KeySym> &keysyms) {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    std::vector<int> spare;
    for (int code = minCode; code <= maxCode; ++code) {
        bool empty = true;
        for (int level = 0; level < perCode; ++level) empty = empty && map[(code - minCode) * perCode + level] == NoSymbol;
        if (empty) spare.push_back(code);
    }
    XFree(map);
    std::size_t next = 0;
    for (KeySym sym : keysyms) {
        if (XKeysymToKeycode(display, sym) != 0) continue;
        if (next == spare.size()) return false;
        KeySym one[1] = {sym};
        XChangeKeyboardMapping(display, spare[next++], 1, one, 1);
    }
    XSync(display, False);
    return true;
}

class HotKeyX11 : public ::testing::Test {
protected:
    void SetUp() override {
        display = other.display();
        ASSERT_NE(display, nullptr) << "these tests run under an X server";
        std::vector<KeySym> keysyms;
        for (int vk = 1; vk < 256; ++vk)
            if (const std::uint32_t sym = KeysymOfVirtualKey(std::uint8_t(vk))) keysyms.push_back(sym);
        ASSERT_TRUE(mapMissingKeysyms(display, keysyms));

        form.setLayout(new QVBoxLayout);
        box = new THotKey(&form);
        box->SetInvalidKeys(THotKey::hcNone | THotKey::hcShift);
        form.layout()->addWidget(box);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        box->setFocus();
        // The box sees a key that was put on a spare code once its keyboard map is up to date.
        keys = CreateSystemHotKeys();
        ASSERT_TRUE(keys->Available());
        keys->OnHotKey = [this](int id) { pressed.push_back(id); };
    }
    void TearDown() override { setNumLock(false); }

    void setNumLock(bool on) {
        const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(display, False);
    }

    // Ctrl held, the key pressed and released, through XTest.
    void pressWithCtrl(KeyCode code) {
        const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
        XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
        XSync(display, False);
    }

    XOtherClient other;
    Display *display = nullptr;
    QWidget form;
    THotKey *box = nullptr;
    std::unique_ptr<THotKeys> keys;
    std::vector<int> pressed;
};

TEST_F(HotKeyX11, EveryKeyOfTheTableRoundTripsThroughTheBoxTheValueAndTheGrab) {
    int id = 0;
    for (int vk = 1; vk < 256; ++vk) {
        const std::uint32_t keysym = KeysymOfVirtualKey(std::uint8_t(vk));
        if (keysym == 0) continue;
        SCOPED_TRACE(testing::Message() << "virtual key 0x" << std::hex << vk << " " << XKeysymToString(keysym));
        const KeyCode code = XKeysymToKeycode(display, keysym);
        ASSERT_NE(code, 0);

        // The box: Ctrl and the key give the value of that key (Print is one key under two codes).
        const std::uint16_t expected = kHotKeyCtrl | (vk == 0x2A ? 0x2C : vk);
        // Keypad digits are the keypad keys' Num Lock level; Begin is their plain one.
        setNumLock(XkbKeycodeToKeysym(display, code, 0, 0) != keysym);
        box->SetHotKey(0);
        pressWithCtrl(code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->HotKey() == expected; }))
            << "box holds 0x" << std::hex << box->HotKey();

        // The stored value: its grab holds that key with Ctrl, and a press reaches it.
        const std::uint16_t value = kHotKeyCtrl | vk;
        ++id;
        ASSERT_TRUE(keys->Register(id, value)) << keys->LastError().toStdString();
        EXPECT_FALSE(other.CanGrab(code, ControlMask)) << "the key is held";
        pressed.clear();
        pressWithCtrl(code);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == std::vector<int>{id}; }));
        keys->Unregister(id);
        EXPECT_TRUE(other.CanGrab(code, ControlMask));
    }
    EXPECT_EQ(id, 111);
}

// The three dialogs on a real display with its fonts: nothing is cut. With ZT_SCREENSHOTS set, each is
// saved there as a picture to look at.
TEST(OfficeDialogsOnScreen, NothingIsCut) {
    zt::datetime::FormatSettings english = zt::datetime::FormatSettings::english(true);
    for (QString &name : english.shortDayNames) name = name.toUpper();
    zt::datetime::setFormatSettings(english);
    const QString folder = qEnvironmentVariable("ZT_SCREENSHOTS");

    TFormHotKeys hotKeys(nullptr);
    hotKeys.HotKeyIn->SetHotKey(kHotKeyCtrl | kHotKeyAlt | 'I');
    hotKeys.HotKeyBreak->SetHotKey(kHotKeyShift | kHotKeyCtrl | kHotKeyAlt | 0x22);
    TFormWorkWeek workWeek(nullptr);
    for (QCheckBox *box : workWeek.CheckBoxes) {
        const int d = zt::ui::Tag(box);
        box->setText(WorkWeekCaption(english.shortDayNames[std::size_t(d - 1)]));
        box->setChecked(d != 1 && d != 7);
    }
    workWeek.SetClientSize(415, 79);
    TFormDefaults defaults(nullptr, true);
    defaults.EditArrivalTime->SetTime(zt::datetime::EncodeTime(8, 30));
    const std::pair<zt::ui::TForm *, const char *> forms[] = {
        {&hotKeys, "hotkeys.png"}, {&workWeek, "workweek.png"}, {&defaults, "defaults.png"}};
    for (auto [form, file] : forms) {
        SCOPED_TRACE(file);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        std::vector<std::string> clipped = zt::testing::ClippedControls(form);
        // The up-downs' arrow buttons are narrower than a tool button's text would need: they hold no text.
        std::erase(clipped, std::string("QToolButton is too small for its text"));
        EXPECT_EQ(clipped, std::vector<std::string>{});
        if (!folder.isEmpty()) {
            EXPECT_TRUE(form->grab().save(folder + QLatin1Char('/') + QLatin1String(file)));
        }
        form->hide();
    }
    zt::datetime::setFormatSettings(zt::datetime::FormatSettings::fromLocale(QLocale::system()));
}

}  // namespace
