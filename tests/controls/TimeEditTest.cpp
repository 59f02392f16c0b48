/*
 * Drives a TTimeEdit and its TqdTimePopup with Qt test key and mouse events. The fixture opens the
 * popup on a given time and counts the edit's change events. Every Up or Down step is written into
 * the edit at once and fires one event. Enter or an outside click keeps the last step, while
 * Escape restores the opening value and fires once more. Geometry from the popup is used to aim
 * clicks and hovers at its spin halves and text cells.
 */
#include "controls/TimeEdit.h"
#include "controls/TimePopup.h"
#include "ControlsTesting.h"

#include <QImage>

using namespace zt::controls;
using namespace zt::datetime;
using zt::testing::Centre;
using zt::testing::ControlsTest;

namespace {

// Each test first calls Open, or MakeEdit directly, so edit is null until then.
class TimeEditTest : public ControlsTest {
protected:
    // An edit showing `time`, its popup open, counting its change events.
    TqdTimePopup *Open(TDateTime time) {
        edit = MakeEdit<TTimeEdit>();
        edit->SetTime(time);
        // Every change event must name this edit as its sender.
        edit->SetOnTimeChanged([this](QObject *sender) {
            EXPECT_EQ(sender, edit);
            ++changes;
        });
        edit->DropDown();
        TqdTimePopup *popup = edit->TimePopup();
        EXPECT_TRUE(popup && popup->isVisible());
        return popup;
    }
    static QString Shown(const TqdTimePopup *p) {
        // Builds text in the popup's layout from its fields: the hour padded to two places with a
        // blank, as in " 9:02 AM". On a 24-hour clock the designator is empty, which leaves a
        // trailing blank, as in "23:50 ".
        const TimeFields &f = p->Fields();
        return HourText(f.hour) + QLatin1Char(':') + MinuteText(f.minute) + QLatin1Char(' ') + f.amPm;
    }

    TTimeEdit *edit = nullptr;
    int changes = 0;
};

}  // namespace

TEST_F(TimeEditTest, ShowsItsTimeAndFiresOnlyForThePopupsChanges) {
    edit = MakeEdit<TTimeEdit>();
    EXPECT_EQ(edit->text(), QStringLiteral("9:41 AM"));
    EXPECT_DOUBLE_EQ(edit->Time(), Now());
    edit->SetOnTimeChanged([this](QObject *) { ++changes; });
    // The date part is not shown, only the time of day.
    edit->SetTime(EncodeDate(2026, 1, 2) + EncodeTime(15, 5));
    EXPECT_EQ(edit->text(), QStringLiteral("3:05 PM"));
    // Setting the time from code while no popup exists fires nothing.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(edit->HasPopup());

    edit->DropDown();
    ASSERT_TRUE(edit->HasPopup());
    edit->SetTime(EncodeTime(8, 0));
    EXPECT_EQ(changes, 1) << "a change while the popup is shown fires";
    // The popup is only hidden, so HasPopup stays true, yet the change below is expected to fire
    // nothing.
    edit->TimePopup()->hide();
    EXPECT_TRUE(edit->HasPopup()) << "hidden, not destroyed";
    edit->SetTime(EncodeTime(9, 0));
    EXPECT_EQ(changes, 1);
}

// Field names the field that is selected after the keys. The popup always opens on the hour field,
// and Right and Left move between fields without wrapping.
TEST_F(TimeEditTest, KeyboardStepsOnATwelveHourClock) {
    struct Case {
        const char *what;
        TDateTime opening;
        std::vector<Qt::Key> keys;
        const char *shown;
        TDateTime time;
        int field;
    } cases[] = {
        {"0:40 opens as 12 AM", EncodeTime(0, 40), {}, "12:40 AM", EncodeTime(0, 40), kHourField},
        {"12:05 opens as 12 PM", EncodeTime(12, 5), {}, "12:05 PM", EncodeTime(12, 5), kHourField},
        {"11 AM up is midnight", EncodeTime(11, 35), {Qt::Key_Up}, "12:35 AM", EncodeTime(0, 35), kHourField},
        {"12 up wraps to 1, AM/PM unchanged", EncodeTime(12, 10), {Qt::Key_Up}, " 1:10 PM", EncodeTime(13, 10), kHourField},
        {"1 down gives 12", EncodeTime(1, 10), {Qt::Key_Down}, "12:10 AM", EncodeTime(0, 10), kHourField},
        {"minute 57 up", EncodeTime(9, 57), {Qt::Key_Right, Qt::Key_Up}, " 9:02 AM", EncodeTime(9, 2), kMinuteField},
        {"minute 03 down", EncodeTime(9, 3), {Qt::Key_Right, Qt::Key_Down}, " 9:58 AM", EncodeTime(9, 58), kMinuteField},
        {"Up and Down both toggle AM/PM", EncodeTime(9, 30), {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up},
         " 9:30 PM", EncodeTime(21, 30), kAmPmField},
        {"toggled twice", EncodeTime(9, 30), {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down},
         " 9:30 AM", EncodeTime(9, 30), kAmPmField},
        {"Right stops at AM/PM, Left at the hour", EncodeTime(9, 30),
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up},
         "10:30 AM", EncodeTime(10, 30), kHourField},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Open makes a new edit each time, but the counter is shared and must start from zero for
        // every case.
        changes = 0;
        TqdTimePopup *popup = Open(c.opening);
        int steps = 0;
        for (Qt::Key key : c.keys) {
            QTest::keyClick(popup, key);
            // Only Up and Down change a value; Right and Left only move between fields, so they
            // are not counted.
            if (key == Qt::Key_Up || key == Qt::Key_Down) ++steps;
        }
        EXPECT_EQ(Shown(popup), QString::fromLatin1(c.shown));
        EXPECT_EQ(popup->Fields().field, c.field);
        if (steps > 0) {
            EXPECT_DOUBLE_EQ(edit->Time(), c.time);
        }
        EXPECT_EQ(changes, steps) << "every step is written at once";
        EXPECT_TRUE(popup->isVisible());
        // Enter closes the popup and leaves the last stepped time in the edit.
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_DOUBLE_EQ(edit->Time(), c.time) << "Enter keeps the last step";
    }
}

TEST_F(TimeEditTest, TwentyFourHourClockHasTwoFields) {
    // False selects the 24-hour clock, which has no AM/PM field.
    UseClock(false);
    TqdTimePopup *popup = Open(EncodeTime(23, 50));
    // With cell width w, two fields take 4w + 37; 77 for w = 10. Three fields take 6w + 53, which
    // is 113.
    EXPECT_EQ(popup->width(), 4 * popup->Geometry().w + 37);
    EXPECT_EQ(Shown(popup), QStringLiteral("23:50 "));
    // Hour 23 wraps up to 0 and the minute stays 50.
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(0, 50));
    QTest::keyClick(popup, Qt::Key_Right);
    // The second Right stops on the minute field, the last field on this clock.
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(popup->Fields().field, kMinuteField);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(0, 55));
    // The 24-hour text pads the hour with a zero, unlike the blank the popup uses.
    EXPECT_EQ(edit->text(), QStringLiteral("00:55"));

    // The setting is read again at the next opening.
    QTest::keyClick(popup, Qt::Key_Escape);
    UseClock(true);
    // The same popup is opened again. It reads the 12-hour setting anew, grows to three fields and
    // shows 23:50 as 11:50 PM.
    edit->DropDown();
    EXPECT_EQ(popup->width(), 6 * popup->Geometry().w + 53);
    EXPECT_EQ(Shown(popup), QStringLiteral("11:50 PM"));
}

TEST_F(TimeEditTest, EscGivesBackTheOpeningValueAndFiresOnceMore) {
    const TDateTime opening = EncodeDate(2026, 3, 4) + EncodeTime(10, 12, 13, 140);
    TqdTimePopup *popup = Open(opening);
    // 10:12 goes up to 11, then to 12 AM (hour 0). Right moves to the minute field and Down takes
    // 12 to 7.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(popup, key);
    // The composed time drops the date, the seconds and the milliseconds of the opening value.
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(0, 7));  // 12 AM
    EXPECT_EQ(changes, 3);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    // Escape restores the opening value exactly and counts as a fourth change.
    EXPECT_EQ(edit->Time(), opening) << "date part and seconds included";
    EXPECT_EQ(changes, 4);
}

TEST_F(TimeEditTest, OtherWaysOutAndKeysThatDoNothing) {
    TqdTimePopup *popup = Open(EncodeTime(10, 0));
    // Up and Escape with Shift or Ctrl held do nothing: no step and no close.
    for (auto mods : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::keyClick(popup, Qt::Key_Up, mods);
        QTest::keyClick(popup, Qt::Key_Escape, mods);
    }
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(changes, 0);
    // Alt+Up closes the popup.
    QTest::keyClick(popup, Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(popup->isVisible());

    edit->DropDown();
    QTest::keyClick(popup, Qt::Key_Down);
    // A click outside the window closes it with the last step kept.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(9, 0));
}

TEST_F(TimeEditTest, MouseStepsAndSelects) {
    TqdTimePopup *popup = Open(EncodeTime(10, 20));
    const TimePopupGeometry &g = popup->Geometry();
    // On the geometry used in TimeRulesTest, hour.top + 10 is the spin box's middle row, which
    // belongs to the upper half.
    const Rect hour = g.HourSpin(), minute = g.MinuteSpin(), amPm = g.AmPmSpin();
    struct Click {
        QPoint at;
        Qt::MouseButton button;
        const char *shown;
        int field;
    } clicks[] = {
        {{hour.left + 8, hour.top + 10}, Qt::LeftButton, "11:20 AM", kHourField},   // middle row: up
        {{hour.left + 8, hour.top + 11}, Qt::LeftButton, "10:20 AM", kHourField},   // one row lower: down
        {{minute.left + 8, minute.top + 2}, Qt::RightButton, "10:25 AM", kMinuteField},
        {Centre(g.TextRectOf(hour)), Qt::LeftButton, "10:25 AM", kHourField},
        {{amPm.left + 8, amPm.bottom - 2}, Qt::LeftButton, "10:25 PM", kAmPmField},
        {{amPm.left, 10}, Qt::LeftButton, "10:25 PM", kAmPmField},  // the text's right edge counts as text
        {Centre(g.TextRectOf(minute)), Qt::LeftButton, "10:25 PM", kMinuteField},
    };
    for (const Click &c : clicks) {
        QTest::mouseClick(popup, c.button, {}, c.at);
        EXPECT_EQ(Shown(popup), QString::fromLatin1(c.shown)) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(popup->Fields().field, c.field) << c.at.x() << "," << c.at.y();
    }
    EXPECT_DOUBLE_EQ(edit->Time(), EncodeTime(22, 25));
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(TimeEditTest, HoverPaintsTheArrowInTheHighlightColour) {
    TqdTimePopup *popup = Open(EncodeTime(10, 20));
    // The point is five pixels below the top of the upper half of the minute spin box, centred
    // across it.
    const Rect up = TimePopupGeometry::UpperHalf(popup->Geometry().MinuteSpin());
    const QPoint tip((up.left + up.right) / 2, up.top + 5);
    QTest::mouseMove(popup, tip);
    // Arrow index 2 is the one under this point, and index 0 is not hot.
    EXPECT_TRUE(popup->IsHot(2));
    EXPECT_FALSE(popup->IsHot(0));
    EXPECT_EQ(popup->grab().toImage().pixelColor(tip), popup->palette().color(QPalette::Highlight));

    QEvent leave(QEvent::Leave);
    // Leaving the popup clears the hot state of all six arrows, and the arrow is painted in the
    // button text colour again.
    QApplication::sendEvent(popup, &leave);
    for (int arrow = 0; arrow < 6; ++arrow) EXPECT_FALSE(popup->IsHot(arrow));
    EXPECT_EQ(popup->grab().toImage().pixelColor(tip), popup->palette().color(QPalette::ButtonText));
}
