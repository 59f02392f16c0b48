// The Hotkeys dialog: what comes back on each way out, in the parameter order; read-only mode; the
// tab order and the layout.
#include "office/HotKeysDialog.h"

#include "hotkeys/HotKeyValue.h"

#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>
#include <array>

using namespace zt::hotkeys;
using zt::testing::OnNextModal;

namespace {

// Short names for the modifier flags, which the dialog ORs with a key code to form one key value.
constexpr std::uint16_t kCtrl = kHotKeyCtrl, kAlt = kHotKeyAlt;

// In, Home, Lunch, Out, Desk, Break: the order the routine takes them in.
using Keys = std::array<int, 6>;
// Every start value is Ctrl+Alt plus a letter, so each box starts filled and any change is easy to
// tell from the start value.
const Keys kStart = {kCtrl | kAlt | 'I', kCtrl | kAlt | 'H', kCtrl | kAlt | 'L', kCtrl | kAlt | 'O',
                     kCtrl | kAlt | 'D', kCtrl | kAlt | 'B'};

// Passes the six elements in order, so a test reads the values the dialog writes back straight
// from the array.
bool run(bool editable, Keys &keys) {
    return RunHotKeysDialog(nullptr, editable, keys[0], keys[1], keys[2], keys[3], keys[4], keys[5]);
}

enum class Way { OkButton, EnterKey, CancelButton, EscKey, CloseWindow };

TEST(HotKeysDialog, EachWayOutWithAndWithoutEdits) {
    struct Case {
        const char *what;
        Way way;
        bool edit;
        bool result;
    };
    // Only OK and Enter give true; every Cancel, Esc and close case gives false, whether or not
    // the boxes were edited.
    const Case cases[] = {
        {"OK, unchanged", Way::OkButton, false, true},     {"OK, edited", Way::OkButton, true, true},
        {"Enter, edited", Way::EnterKey, true, true},      {"Cancel, unchanged", Way::CancelButton, false, false},
        {"Cancel, edited", Way::CancelButton, true, false}, {"Esc, edited", Way::EscKey, true, false},
        {"closed, edited", Way::CloseWindow, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keys keys = kStart;
        OnNextModal<TFormHotKeys>([&](TFormHotKeys &f) {
            if (c.edit) {
                // The Break box is the sixth parameter; the Desk box is cleared with a refused key.
                QTest::keyClick(f.HotKeyBreak, Qt::Key_F9, Qt::ControlModifier);
                QTest::keyClick(f.HotKeyDesk, Qt::Key_X);
                // Shift+Alt+F5 in the In box, which the test expects back as kHotKeyShift | kAlt |
                // 0x74.
                QTest::keyClick(f.HotKeyIn, Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier);
            }
            switch (c.way) {
            case Way::OkButton: QTest::mouseClick(f.ButtonOK, Qt::LeftButton); break;
            // Return pressed inside a hotkey box, not on the button, still accepts the dialog the
            // way OK does.
            case Way::EnterKey: QTest::keyClick(f.HotKeyHome, Qt::Key_Return); break;
            case Way::CancelButton: QTest::mouseClick(f.ButtonCancel, Qt::LeftButton); break;
            // Escape pressed inside a hotkey box rejects the dialog the way Cancel does.
            case Way::EscKey: QTest::keyClick(f.HotKeyLunch, Qt::Key_Escape); break;
            case Way::CloseWindow: f.close(); break;
            }
        });
        EXPECT_EQ(run(true, keys), c.result);
        Keys expected = kStart;
        // The parameters change only when the dialog is accepted after edits; on every way out
        // that returns false, the edits are dropped and the keys keep their start values.
        if (c.result && c.edit) {
            expected[0] = kHotKeyShift | kAlt | 0x74;
            // Desk, the fifth parameter, comes back as 0 because the refused key left its box
            // empty.
            expected[4] = 0;
            expected[5] = kCtrl | 0x78;
        }
        EXPECT_EQ(keys, expected);
    }
}

TEST(HotKeysDialog, EachBoxShowsItsOwnParameter) {
    // Each parameter gets its own letter, so a box wired to the wrong parameter shows up as a
    // mismatch.
    Keys keys = {kCtrl | 'A', kCtrl | 'B', kCtrl | 'C', kCtrl | 'D', kCtrl | 'E', kCtrl | 'F'};
    OnNextModal<TFormHotKeys>([&](TFormHotKeys &f) {
        EXPECT_EQ(f.HotKeyIn->HotKey(), kCtrl | 'A');
        EXPECT_EQ(f.HotKeyHome->HotKey(), kCtrl | 'B');
        EXPECT_EQ(f.HotKeyLunch->HotKey(), kCtrl | 'C');
        EXPECT_EQ(f.HotKeyOut->HotKey(), kCtrl | 'D');
        EXPECT_EQ(f.HotKeyDesk->HotKey(), kCtrl | 'E');
        EXPECT_EQ(f.HotKeyBreak->HotKey(), kCtrl | 'F');
        // Each box writes back to its own parameter too.
        f.HotKeyOut->SetHotKey(kAlt | 'O');
        f.HotKeyBreak->SetHotKey(kAlt | 'K');
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    ASSERT_TRUE(run(true, keys));
    // Only Out and Break, the fourth and sixth positions, changed; the other four come back as
    // they went in.
    EXPECT_EQ(keys, (Keys{kCtrl | 'A', kCtrl | 'B', kCtrl | 'C', kAlt | 'O', kCtrl | 'E', kAlt | 'K'}));
}

TEST(HotKeysDialog, ReadOnlyShowsTheValuesGreyedWithOneCloseButton) {
    Keys keys = kStart;
    OnNextModal<TFormHotKeys>([&](TFormHotKeys &f) {
        for (THotKey *box : {f.HotKeyIn, f.HotKeyHome, f.HotKeyLunch, f.HotKeyBreak, f.HotKeyOut, f.HotKeyDesk})
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        // Greyed boxes still show their values, in the text THotKey::Text gives.
        EXPECT_EQ(f.HotKeyLunch->text(), THotKey::Text(kCtrl | kAlt | 'L'));
        EXPECT_FALSE(f.ButtonCancel->isVisible());
        EXPECT_EQ(f.ButtonOK->text(), QStringLiteral("Close"));
        EXPECT_EQ(f.ButtonOK->geometry().right(), f.layout()->contentsRect().right()) << "in Cancel's place";
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    // In read-only mode even the Close click gives false and leaves every key as it was.
    EXPECT_FALSE(run(false, keys));
    EXPECT_EQ(keys, kStart);
}

TEST(HotKeysDialog, TabOrderAndLayout) {
    Keys keys = kStart;
    OnNextModal<TFormHotKeys>([&](TFormHotKeys &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Hotkeys"));
        // Focus starts on the In box, which is why the walk below starts at index 1.
        EXPECT_TRUE(f.HotKeyIn->hasFocus());
        // The order runs row by row, left box before right: In and Home, Lunch and Break, Out and
        // Desk, then OK and Cancel, then back to In.
        const std::vector<QWidget *> order = {f.HotKeyIn, f.HotKeyHome, f.HotKeyLunch, f.HotKeyBreak,
                                              f.HotKeyOut, f.HotKeyDesk, f.ButtonOK, f.ButtonCancel, f.HotKeyIn};
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << "tab " << i;
        }
        // Labels beside their boxes, In, Lunch and Out on the left, a row holding one box of each column.
        const std::pair<QLabel *, THotKey *> left[] = {{f.Label1, f.HotKeyIn}, {f.Label3, f.HotKeyLunch}, {f.Label4, f.HotKeyOut}};
        const std::pair<QLabel *, THotKey *> right[] = {{f.Label2, f.HotKeyHome}, {f.Label9, f.HotKeyBreak}, {f.Label5, f.HotKeyDesk}};
        for (int row = 0; row < 3; ++row) {
            for (auto [label, box] : {left[row], right[row]}) {
                EXPECT_EQ(label->buddy(), box);
                EXPECT_LT(label->geometry().right(), box->geometry().left());
                // Label and box centres may differ by up to 3 pixels vertically.
                EXPECT_NEAR(label->geometry().center().y(), box->geometry().center().y(), 3);
            }
            EXPECT_LT(left[row].second->geometry().right(), right[row].first->geometry().left());
            // Both boxes of a row share a top edge, so the two columns line up.
            EXPECT_EQ(left[row].second->geometry().top(), right[row].second->geometry().top());
        }
        EXPECT_LT(f.HotKeyOut->geometry().bottom(), f.Label6->geometry().top()) << "directions below the boxes";
        EXPECT_LT(f.Label8->geometry().bottom(), f.ButtonOK->geometry().top());
        EXPECT_LT(f.ButtonOK->geometry().right(), f.ButtonCancel->geometry().left());
        EXPECT_EQ(f.ButtonCancel->geometry().right(), f.layout()->contentsRect().right());
        EXPECT_EQ(zt::testing::ClippedControls(&f), std::vector<std::string>{});
        // A box shows the longest combination whole.
        f.HotKeyIn->SetHotKey(kHotKeyShift | kCtrl | kAlt | 0x2E);
        EXPECT_GE(f.HotKeyIn->width(), f.HotKeyIn->fontMetrics().horizontalAdvance(f.HotKeyIn->text()));
        f.close();
    });
    // The result is not checked; this test only inspects the open dialog and leaves it through
    // close().
    run(true, keys);
}

}  // namespace
