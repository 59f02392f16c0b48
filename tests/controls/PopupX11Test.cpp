// The popups under a real X server: keys typed on the display reach the open popup, and a click outside
// it, delivered by the server, hides it. The waits are qWaitFor under an assertion: QTest's QTRY macros
// return quietly on a timeout and would let a test pass here.
#include "controls/CalendarPopup.h"
#include "controls/DateEdit.h"
#include "controls/TimeEdit.h"
#include "controls/TimePopup.h"
#include "ControlsTesting.h"

#include <QProcess>
#include <QToolButton>

using namespace zt::controls;
using namespace zt::datetime;
using zt::testing::ControlsTest;

namespace {

using PopupX11Test = ControlsTest;

// Runs xdotool against the display the tests use. It fails if xdotool does not finish within 10
// seconds or exits with a nonzero status, and prints its stderr in that case.
void Xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void Type(const QString &keys) {
    // Each space-separated word becomes its own xdotool key argument, typed 50 ms apart, so "Left
    // Left Escape" gives three keystrokes.
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys.split(QLatin1Char(' ')));
}

void ClickAt(QPoint global) {
    // Moves the real pointer to a global position and presses button 1 there, so the X server
    // delivers the click.
    Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace

TEST_F(PopupX11Test, CalendarTakesTheKeysAndAClickOutsideHidesIt) {
    auto *edit = MakeEdit<TDateEdit>();
    edit->SetDate(EncodeDate(2026, 8, 12));
    // The edit needs keyboard focus before typing, because xdotool sends its keys to whichever
    // window has focus on the display.
    Form()->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    Type(QStringLiteral("alt+Down"));
    TqdCalendarPopup *popup = edit->Calendar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    // The popup opens right under the edit.
    EXPECT_EQ(popup->geometry().topLeft(), edit->mapToGlobal(QPoint(0, edit->height())));
    // Each arrow moves the date by one day and writes it to the edit right away, while the popup
    // stays open.
    Type(QStringLiteral("Right"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Date() == EncodeDate(2026, 8, 13); }));
    // Next is Page Down; it moves the date one month, from 13 August to 13 September.
    Type(QStringLiteral("Next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Date() == EncodeDate(2026, 9, 13); }));
    EXPECT_TRUE(popup->isVisible());

    // The point is five pixels inside the form's top-right corner, away from the popup. The
    // server, not Qt, delivers this click.
    ClickAt(Form()->mapToGlobal(QPoint(Form()->width() - 5, 5)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_EQ(edit->Date(), EncodeDate(2026, 9, 13));
    // Once the popup hides, focus goes back to the edit, which the second opening below relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    // Esc after the next opening gives back the date it opened with.
    Type(QStringLiteral("alt+Down"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    // The two Left steps take the date to 11 September. Escape then restores the 13 September the
    // popup opened with.
    Type(QStringLiteral("Left Left Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_EQ(edit->Date(), EncodeDate(2026, 9, 13));
}

TEST_F(PopupX11Test, TimePopupTakesTheKeysAndClosesWithEnter) {
    auto *edit = MakeEdit<TTimeEdit>();
    edit->SetTime(EncodeTime(11, 35));
    Form()->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QWidget *button = edit->DropDownButton();
    // This time the popup opens through a real click on the drop-down button instead of Alt+Down.
    ClickAt(button->mapToGlobal(button->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->HasPopup() && edit->TimePopup()->isVisible(); }));
    // 11:35 AM: Up moves the hour to 12 AM, which is 0:35. Right moves to the minute field, and
    // Down subtracts 5, giving 0:30.
    Type(QStringLiteral("Up Right Down"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Time() == EncodeTime(0, 30); }));
    Type(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->TimePopup()->isVisible(); }));
    // The edit shows the result in 12-hour form with the unpadded hour 12.
    EXPECT_EQ(edit->text(), QStringLiteral("12:30 AM"));
}

TEST_F(PopupX11Test, APopupOpenedFromCodeInADisabledFormTakesTheKeys) {
    auto *edit = MakeEdit<TDateEdit>();
    edit->SetDate(EncodeDate(2026, 8, 12));
    // With the form disabled and the popup opened from code, the keys typed on the display must
    // still reach the popup.
    Form()->setEnabled(false);
    edit->DropDown();
    TqdCalendarPopup *popup = edit->Calendar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    Type(QStringLiteral("Right"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Date() == EncodeDate(2026, 8, 13); }));
    Type(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_EQ(edit->Date(), EncodeDate(2026, 8, 12));
}
