/*
 * Drives a date edit and its calendar popup through keys, mouse clicks, hover and painting,
 * checking the edit's date, text and change count after each step. Most tests go through Open,
 * which builds a fresh edit with a fixed format, date, work-day mask and holidays, wires a counter
 * to the change handler and drops the calendar down. CellOf maps a date to its 1-based day cell in
 * the shown grid, and CheckConsistent checks that the popup's shown day, current date, selected
 * cell and caption agree. The edit pointer and counter are fixture fields, so the table-driven
 * loops reset the counter before each case.
 */
#include "controls/CalendarPopup.h"
#include "controls/DateEdit.h"
#include "ControlsTesting.h"
#include "datetime/DateFormat.h"

#include <QApplication>
#include <QImage>

using namespace zt::controls;
using namespace zt::datetime;
using zt::testing::Centre;
using zt::testing::ControlsTest;

namespace {

// Shorthand for a whole-day date value; adding n to it moves n days, which the holiday spacing and
// cell arithmetic below rely on.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class DateEditTest : public ControlsTest {
protected:
    // An edit showing `date`, its calendar open, counting its change events.
    TqdCalendarPopup *Open(TDateTime date, std::initializer_list<TDateTime> holidays = {}, int mask = 0) {
        edit = MakeEdit<TDateEdit>();
        edit->SetDateFormat(QStringLiteral("ddd mmmdd \"'\"yy"));
        edit->SetDate(date);
        edit->SetWorkDaysMask(mask);
        for (TDateTime h : holidays) EXPECT_TRUE(edit->AddHoliday(h));
        // The handler checks the sender as well as counting, so tests compare the counter with the
        // number of date moves they caused.
        edit->SetOnDateChanged([this](QObject *sender) {
            EXPECT_EQ(sender, edit);
            ++changes;
        });
        edit->DropDown();
        TqdCalendarPopup *popup = edit->Calendar();
        EXPECT_TRUE(popup->isVisible());
        return popup;
    }
    // The centre of the cell that shows `day` in the month the popup shows.
    static QPoint CellOf(const TqdCalendarPopup *p, TDateTime day) {
        const CalendarDay shown = p->Shown();
        // The index is 1-based from the first cell of the shown month's grid: August 2026 starts
        // its grid on 26 July, so 12 August gives 17 + 1 = cell 18 and 1 September gives cell 38.
        const int i = int(day - FirstCellDate(shown.year, shown.month)) + 1;
        EXPECT_TRUE(i >= 1 && i <= kDayCells);
        return Centre(p->Geometry().DayCell(i));
    }
    // Checks that the popup's views of the selection agree after a move: the shown year, month and
    // day, the current date, the selected cell, the caption and the number in that cell, which
    // Cells() holds 0-based.
    static void CheckConsistent(const TqdCalendarPopup *p) {
        const CalendarDay s = p->Shown();
        EXPECT_EQ(p->CurrentDate(), D(s.year, s.month, s.day));
        EXPECT_EQ(p->Selected(), CellOfDay(s.year, s.month, s.day));
        EXPECT_EQ(p->Caption(), FormatDateTime(QStringLiteral("mmm yyyy"), p->CurrentDate()));
        EXPECT_EQ(p->Cells()[p->Selected() - 1].number, s.day);
    }

    TDateEdit *edit = nullptr;
    // The fixture object persists across the iterations of a looping test, so those loops zero
    // this counter before each case.
    int changes = 0;
};

}  // namespace

TEST_F(DateEditTest, TextFollowsTheDateFormatAndTheNullDate) {
    edit = MakeEdit<TDateEdit>();
    // Without SetDate a new edit holds Now(), and the expected text is the same today that the
    // popup tests treat as 12 August.
    EXPECT_EQ(edit->text(), QStringLiteral("8/12/2026")) << "a new edit shows today in the short date format";
    EXPECT_EQ(edit->Date(), Now());
    EXPECT_EQ(edit->NullDate(), 0.0);

    edit->SetDateFormat(QStringLiteral("ddd mmmdd \"'\"yy"));
    edit->SetDate(D(2026, 12, 24));
    EXPECT_EQ(edit->text(), QStringLiteral("THU DEC24 '26"));
    // Once the date equals the null date, the text is empty.
    edit->SetNullDate(D(2026, 12, 24));
    EXPECT_EQ(edit->text(), QString());
    edit->SetDateFormat(QStringLiteral("ddd mmmdd"));
    EXPECT_EQ(edit->text(), QString()) << "a new format leaves the null date empty";
    edit->SetNullDate(0);
    EXPECT_EQ(edit->text(), QStringLiteral("THU DEC24"));
    edit->SetNullDate(D(2026, 12, 24));
    // The null-date match compares the whole value, so half a day past it is shown, formatted
    // without its time.
    edit->SetDate(D(2026, 12, 24) + 0.5);
    EXPECT_EQ(edit->text(), QStringLiteral("THU DEC24")) << "a time part makes it differ from the null date";
    edit->SetDate(0);
    // Date 0 is an ordinary day once it differs from the null date, formatting here as Saturday 30
    // December.
    EXPECT_EQ(edit->text(), QStringLiteral("SAT DEC30"));
}

TEST_F(DateEditTest, OnDateChangedFiresOnlyWhileTheCalendarIsShown) {
    TqdCalendarPopup *popup = Open(D(2026, 8, 12));
    // While the popup is shown, a programmatic SetDate fires the handler once.
    edit->SetDate(D(2026, 8, 14));
    EXPECT_EQ(changes, 1);
    popup->hide();
    // With the popup hidden, SetDate still updates the text but fires nothing.
    edit->SetDate(D(2026, 8, 15));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("SAT AUG15 '26"));
}

TEST_F(DateEditTest, HolidaysLiveInTheCalendarAcrossDropDowns) {
    edit = MakeEdit<TDateEdit>();
    // Fills the holiday list with every other day from 1 September, so 2 September is not a
    // holiday and 3 September is.
    for (int i = 0; i < kMaxHolidays; ++i) EXPECT_TRUE(edit->AddHoliday(D(2026, 9, 1) + i * 2));
    // A full list refuses a new date, but re-adding an existing holiday reports success without
    // adding a copy, as the final count shows.
    EXPECT_FALSE(edit->AddHoliday(D(2026, 8, 1)));
    EXPECT_TRUE(edit->AddHoliday(D(2026, 9, 1)));
    // Removing a date that is not a holiday reports false.
    EXPECT_FALSE(edit->RemoveHoliday(D(2026, 9, 2)));
    EXPECT_TRUE(edit->RemoveHoliday(D(2026, 9, 3)));
    // Holidays belong to the calendar object, so hiding it and dropping it down again keeps them.
    edit->DropDown();
    edit->Calendar()->hide();
    edit->DropDown();
    EXPECT_EQ(edit->Calendar()->Holidays().count(), kMaxHolidays - 1);
    EXPECT_EQ(edit->Calendar()->Cells()[37].colour, CellColour::Blocked) << "1 September, cell 38 of August";
    EXPECT_EQ(edit->Calendar()->Cells()[39].colour, CellColour::OtherMonth) << "the removed 3 September, cell 40";
}

TEST_F(DateEditTest, KeysInTheDayView) {
    // Each case opens on a date with a work-day mask, adds holidays, presses one key and expects a
    // date. Blocked days, meaning holidays or weekdays whose mask bit is set (bit 0 Sunday, bit 6
    // Saturday, by the case labels), are skipped in the direction of travel. Page keys keep the
    // day of month, clamp it to the month's last day, then step back past blocked days: from 31
    // January 2026, the clamp gives 28 February, a holiday, then the 27th. Left from Monday 10
    // August with both weekend days blocked lands on Friday the 7th.
    struct Case {
        const char *what;
        TDateTime opening;
        std::vector<TDateTime> holidays;
        int mask;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TDateTime expect;
    } cases[] = {
        {"Right", D(2026, 8, 12), {}, 0, Qt::Key_Right, {}, D(2026, 8, 13)},
        {"Left", D(2026, 8, 12), {}, 0, Qt::Key_Left, {}, D(2026, 8, 11)},
        {"Up", D(2026, 8, 12), {}, 0, Qt::Key_Up, {}, D(2026, 8, 5)},
        {"Down", D(2026, 8, 12), {}, 0, Qt::Key_Down, {}, D(2026, 8, 19)},
        {"Page Up", D(2026, 8, 12), {}, 0, Qt::Key_PageUp, {}, D(2026, 7, 12)},
        {"Page Down", D(2026, 8, 12), {}, 0, Qt::Key_PageDown, {}, D(2026, 9, 12)},
        {"Right on the last day", D(2026, 8, 31), {}, 0, Qt::Key_Right, {}, D(2026, 9, 1)},
        {"Left on the 1st", D(2026, 8, 1), {}, 0, Qt::Key_Left, {}, D(2026, 7, 31)},
        {"Down from the last week", D(2026, 8, 27), {}, 0, Qt::Key_Down, {}, D(2026, 9, 3)},
        {"Page Down from 31 January onto a blocked 28th", D(2026, 1, 31), {D(2026, 2, 28)}, 0, Qt::Key_PageDown, {},
         D(2026, 2, 27)},
        {"Page Up from 31 March onto a blocked Saturday", D(2026, 3, 31), {}, 1 << 6, Qt::Key_PageUp, {}, D(2026, 2, 27)},
        {"Right onto holidays", D(2026, 8, 12), {D(2026, 8, 13), D(2026, 8, 14)}, 0, Qt::Key_Right, {}, D(2026, 8, 15)},
        {"Left onto a blocked weekend", D(2026, 8, 10), {}, 1 | 1 << 6, Qt::Key_Left, {}, D(2026, 8, 7)},
        {"a time part is dropped", D(2026, 8, 12) + 0.25, {}, 0, Qt::Key_Right, {}, D(2026, 8, 13)},
        {"all weekdays blocked: stays", D(2026, 8, 12), {}, kAllWeekdays, Qt::Key_Right, {}, D(2026, 8, 12)},
        {"Shift+Right does nothing", D(2026, 8, 12), {}, 0, Qt::Key_Right, Qt::ShiftModifier, D(2026, 8, 12)},
        {"Ctrl+Page Down does nothing", D(2026, 8, 12), {}, 0, Qt::Key_PageDown, Qt::ControlModifier, D(2026, 8, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        changes = 0;
        TqdCalendarPopup *popup = Open(c.opening, {}, c.mask);
        // Holidays are added after Open, while the popup is shown, so these cases also rely on the
        // visible calendar taking up new holidays.
        for (TDateTime h : c.holidays) edit->AddHoliday(h);
        QTest::keyClick(popup, c.key, c.mods);
        EXPECT_EQ(edit->Date(), c.expect);
        // A key that leaves the date alone must fire no change, and one that moves it must fire
        // exactly one.
        const bool moved = c.expect != c.opening;
        EXPECT_EQ(changes, moved ? 1 : 0);
        // Navigation keys never close the popup.
        EXPECT_TRUE(popup->isVisible());
        if (moved) CheckConsistent(popup);
    }
}

// In the month view, Left and Right step a month, Up and Down three months, and the Page keys a
// year, keeping the day where the target month has it. From 31 August, Right gives 30 September
// and Up gives 31 May.
TEST_F(DateEditTest, KeysInTheMonthView) {
    struct Case {
        Qt::Key key;
        TDateTime expect;
    } cases[] = {
        {Qt::Key_Left, D(2026, 7, 31)},      {Qt::Key_Right, D(2026, 9, 30)},    {Qt::Key_Up, D(2026, 5, 31)},
        {Qt::Key_Down, D(2026, 11, 30)},     {Qt::Key_PageUp, D(2025, 8, 31)},   {Qt::Key_PageDown, D(2027, 8, 31)},
    };
    for (const Case &c : cases) {
        TqdCalendarPopup *popup = Open(D(2026, 8, 31));
        // Clicking the caption switches to the month view without moving the date.
        QTest::mouseClick(popup, Qt::LeftButton, {}, Centre(popup->Geometry().Caption()));
        ASSERT_TRUE(popup->IsMonthView());
        EXPECT_EQ(edit->Date(), D(2026, 8, 31)) << "the caption changes no date";
        QTest::keyClick(popup, c.key);
        EXPECT_EQ(edit->Date(), c.expect) << c.key;
        EXPECT_TRUE(popup->IsMonthView());
        CheckConsistent(popup);
    }
}

TEST_F(DateEditTest, EnterKeepsEscRestoresAltUpCloses) {
    // Both views share the close keys: Esc restores the date the popup opened with, Return keeps
    // the stepped date, and Alt+Up closes like Return.
    for (bool monthView : {false, true}) {
        SCOPED_TRACE(monthView ? "month view" : "day view");
        changes = 0;
        // The opening value carries a time part, so the Esc check proves the full value is
        // restored, not just the day.
        const TDateTime opening = D(2026, 8, 12) + 0.75;
        TqdCalendarPopup *popup = Open(opening);
        if (monthView) QTest::mouseClick(popup, Qt::LeftButton, {}, Centre(popup->Geometry().Caption()));
        // Each of the two steps fires a change; in the month view they are a month and a year.
        QTest::keyClick(popup, Qt::Key_Right);
        QTest::keyClick(popup, Qt::Key_PageDown);
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->Date(), opening) << "the time part too";
        EXPECT_EQ(changes, 3) << "the restored date fires as well";

        edit->DropDown();
        // Each drop-down reuses the same popup object, so the pointer returned by Open still
        // drives it.
        QTest::keyClick(popup, Qt::Key_Left);
        const TDateTime stepped = edit->Date();
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->Date(), stepped);

        edit->DropDown();
        EXPECT_FALSE(popup->IsMonthView()) << "every opening starts in the day view";
        QTest::keyClick(popup, Qt::Key_Up, Qt::AltModifier);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->Date(), stepped);
    }
}

TEST_F(DateEditTest, ClickingDays) {
    // August 2026: cells 1-6 hold 26-31 July; 12 August is today.
    struct Case {
        const char *what;
        TDateTime clicked;
        Qt::MouseButton button;
        bool picks;
    } cases[] = {
        {"a day of the month", D(2026, 8, 21), Qt::LeftButton, true},
        {"a day of the previous month", D(2026, 7, 28), Qt::LeftButton, true},
        {"a day of the next month", D(2026, 9, 2), Qt::LeftButton, true},
        {"the right button picks too", D(2026, 8, 3), Qt::RightButton, true},
        {"a holiday", D(2026, 8, 20), Qt::LeftButton, false},
        {"a blocked Sunday", D(2026, 8, 16), Qt::LeftButton, false},
        {"a blocked day of the previous month", D(2026, 7, 26), Qt::LeftButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        changes = 0;
        // Every case opens on 12 August with 20 August a holiday and mask 1 blocking Sundays. A
        // click with either button on an allowed cell, in any month shown, picks that date and
        // closes the popup. A click on a blocked cell leaves the date, the counter and the popup
        // as they were.
        TqdCalendarPopup *popup = Open(D(2026, 8, 12), {D(2026, 8, 20)}, 1);
        // CellOf works from the shown grid, so July and September dates hit its leading and
        // trailing cells.
        QTest::mouseClick(popup, c.button, {}, CellOf(popup, c.clicked));
        EXPECT_EQ(popup->isVisible(), !c.picks);
        EXPECT_EQ(edit->Date(), c.picks ? c.clicked : D(2026, 8, 12));
        EXPECT_EQ(changes, c.picks ? 1 : 0);
    }
}

TEST_F(DateEditTest, CaptionArrowsAndMonths) {
    TqdCalendarPopup *popup = Open(D(2026, 8, 31));
    const CalendarGeometry &g = popup->Geometry();
    const QPoint caption = Centre(g.Caption()), prev = Centre(g.PrevArrow()), next = Centre(g.NextArrow());

    // Two caption clicks toggle into the month view and back, firing nothing.
    QTest::mouseClick(popup, Qt::LeftButton, {}, caption);
    QTest::mouseClick(popup, Qt::LeftButton, {}, caption);
    EXPECT_FALSE(popup->IsMonthView());
    EXPECT_EQ(changes, 0);

    // In the day view the arrows move a month: 31 August clamps to 30 September, and stepping back
    // keeps the 30th rather than returning to the 31st.
    QTest::mouseClick(popup, Qt::LeftButton, {}, next);
    EXPECT_EQ(edit->Date(), D(2026, 9, 30));
    QTest::mouseClick(popup, Qt::LeftButton, {}, prev);
    EXPECT_EQ(edit->Date(), D(2026, 8, 30));
    EXPECT_EQ(changes, 2);

    QTest::mouseClick(popup, Qt::LeftButton, {}, caption);
    // In the month view the arrow moves a year, here 30 August 2027.
    QTest::mouseClick(popup, Qt::LeftButton, {}, next);
    EXPECT_EQ(edit->Date(), D(2027, 8, 30)) << "a year in the month view";
    // MonthCell takes the month number, as the February result below shows; picking a month
    // returns to the day view on that month with the day kept.
    QTest::mouseClick(popup, Qt::LeftButton, {}, Centre(g.MonthCell(8)));
    EXPECT_FALSE(popup->IsMonthView());
    EXPECT_EQ(edit->Date(), D(2027, 8, 30)) << "the selected month returns unchanged";
    EXPECT_EQ(changes, 3);

    QTest::mouseClick(popup, Qt::LeftButton, {}, caption);
    // Choosing February from the 30th clamps to 28 February 2027.
    QTest::mouseClick(popup, Qt::LeftButton, {}, Centre(g.MonthCell(2)));
    EXPECT_FALSE(popup->IsMonthView());
    EXPECT_EQ(edit->Date(), D(2027, 2, 28));
    CheckConsistent(popup);
    EXPECT_TRUE(popup->isVisible());

    // A click outside closes it with the last date kept.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-5, popup->height() + 5));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->Date(), D(2027, 2, 28));
}

TEST_F(DateEditTest, AMonthWithNoDayToChooseIsNotEntered) {
    edit = MakeEdit<TDateEdit>();
    // Every day of February 2026 is made a holiday, so no Page step can land in it.
    for (int d = 1; d <= 28; ++d) edit->AddHoliday(D(2026, 2, d));
    edit->SetDate(D(2026, 1, 31));
    edit->DropDown();
    TqdCalendarPopup *popup = edit->Calendar();
    // Page Down from 31 January would clamp to a blocked 28 February and find no free day in that
    // month, so the date and selection stay put.
    QTest::keyClick(popup, Qt::Key_PageDown);
    EXPECT_EQ(edit->Date(), D(2026, 1, 31));
    CheckConsistent(popup);
    // Day steps search past blocked days across month ends, crossing all of February to reach 1
    // March.
    QTest::keyClick(popup, Qt::Key_Right);
    EXPECT_EQ(edit->Date(), D(2026, 3, 1)) << "stepping by days passes the whole month";
    QTest::keyClick(popup, Qt::Key_PageUp);
    EXPECT_EQ(edit->Date(), D(2026, 3, 1));
}

TEST_F(DateEditTest, PaintsBlockedTodayAndTheSelection) {
    // Opens on 5 August with 20 August a holiday and Sundays blocked. By CellOf's arithmetic, cell
    // 26 is 20 August, cell 1 is Sunday 26 July, cell 18 is today's 12 August and cell 19 is an
    // ordinary 13 August.
    TqdCalendarPopup *popup = Open(D(2026, 8, 5), {D(2026, 8, 20)}, 1);
    const QImage image = popup->grab().toImage();
    const CalendarGeometry &g = popup->Geometry();
    // Scans every pixel of a day cell for the exact colour, so the test needs no glyph positions
    // inside the cell.
    const auto hasColour = [&](int cell, const QColor &colour) {
        const QRect r = g.DayCell(cell).toQRect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (image.pixelColor(x, y) == colour) return true;
            }
        }
        return false;
    };
    // Blocked days paint in maroon and today in navy.
    const QColor maroon(0x80, 0, 0), navy(0, 0, 0x80);
    EXPECT_TRUE(hasColour(26, maroon)) << "the holiday";
    EXPECT_TRUE(hasColour(1, maroon)) << "a blocked Sunday of July";
    EXPECT_TRUE(hasColour(18, navy)) << "today";
    EXPECT_FALSE(hasColour(19, maroon) || hasColour(19, navy));
    // The selected cell is drawn sunken, grey at its top-left and white at its bottom-right, the
    // reverse of the popup's raised outer frame checked after it.
    const Rect selected = g.DayCell(popup->Selected());
    EXPECT_EQ(image.pixelColor(selected.left, selected.top), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(selected.right - 1, selected.bottom - 1), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0xff, 0xff, 0xff)) << "the raised frame";
    EXPECT_EQ(image.pixelColor(popup->width() - 1, popup->height() - 1), QColor(0x80, 0x80, 0x80));
}

TEST_F(DateEditTest, HoverHighlightsTheArrowsAndTheCaption) {
    TqdCalendarPopup *popup = Open(D(2026, 8, 12));
    const CalendarGeometry &g = popup->Geometry();
    const Rect next = g.NextArrow();
    const QPoint inArrow(next.left + 6, next.top + 7);  // inside the right-pointing triangle
    const QColor highlight = popup->palette().color(QPalette::Highlight);
    const QColor text = popup->palette().color(QPalette::ButtonText);
    // Unhovered, the arrow is drawn in the button-text colour; hovering it switches to the
    // highlight colour.
    EXPECT_EQ(popup->grab().toImage().pixelColor(inArrow), text);
    QTest::mouseMove(popup, inArrow);
    EXPECT_EQ(popup->grab().toImage().pixelColor(inArrow), highlight);
    // Moving the pointer to the caption moves the hover there, so the arrow goes back to the text
    // colour while some caption pixel takes the highlight.
    QTest::mouseMove(popup, Centre(g.Caption()));
    const QImage captionHot = popup->grab().toImage();
    EXPECT_EQ(captionHot.pixelColor(inArrow), text);
    bool captionHighlighted = false;
    const QRect caption = g.Caption().toQRect();
    for (int y = caption.top(); y <= caption.bottom() && !captionHighlighted; ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) captionHighlighted |= captionHot.pixelColor(x, y) == highlight;
    }
    EXPECT_TRUE(captionHighlighted);
    // A Leave event clears all hover, leaving no highlight pixel in the caption.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(popup, &leave);
    const QImage left = popup->grab().toImage();
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) ASSERT_NE(left.pixelColor(x, y), highlight);
    }
}
