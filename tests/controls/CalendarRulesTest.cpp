/*
 * Tests of the calendar's pure rules: the 42-cell month grid and its colours, blocking by weekday
 * mask and holiday list, the bounded sorted holiday list, the targets of month and day moves, and
 * the pixel layout with its hit tests. Weekday masks carry one bit per weekday with Sunday in bit
 * 0, so kSaturday is bit 6. IsBlocked walks the sorted holiday list with a cursor the caller owns,
 * and the move functions search from their target for a day that is not blocked, returning an
 * empty optional when they find none. Dates are TDateTime day numbers, so adding an integer moves
 * by days.
 */
#include "controls/CalendarRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zt::controls;
using zt::datetime::DecodeDate;
using zt::datetime::EncodeDate;

namespace {

constexpr int kSunday = 1 << 0, kSaturday = 1 << 6;

// Shorthand for a date with no time part.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Every Add in the helper must succeed, so a test's list is never silently short.
HolidayList Holidays(std::initializer_list<TDateTime> days) {
    HolidayList list;
    for (TDateTime day : days) EXPECT_TRUE(list.Add(day));
    return list;
}

// Copies the list out in index order so whole lists compare as vectors.
std::vector<TDateTime> Contents(const HolidayList &list) {
    std::vector<TDateTime> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.at(i));
    return out;
}

}  // namespace

// FirstWeekday numbers Sunday as 1, and the grid shows firstWeekday − 1 days of the previous month
// before the 1st, so a month starting on Sunday fills cell 1 itself and the next month runs on
// through cell 42.
TEST(MonthCells, GridsOfTheMonthShapes) {
    struct Expect {
        int cell, number;
        CellColour colour;
    };
    struct Case {
        const char *what;
        int year, month, firstWeekday;
        std::vector<Expect> cells;
    } cases[] = {
        {"28-day February from a Sunday: no previous month, March 1..14 after it", 2026, 2, 1,
         {{1, 1, CellColour::MonthDay}, {28, 28, CellColour::MonthDay}, {29, 1, CellColour::OtherMonth},
          {42, 14, CellColour::OtherMonth}}},
        {"31-day month from a Saturday: six days of July, ends in cell 37", 2026, 8, 7,
         {{1, 26, CellColour::OtherMonth}, {6, 31, CellColour::OtherMonth}, {7, 1, CellColour::MonthDay},
          {37, 31, CellColour::MonthDay}, {38, 1, CellColour::OtherMonth}, {42, 5, CellColour::OtherMonth}}},
        {"January with December's tail", 2026, 1, 5,
         {{1, 28, CellColour::OtherMonth}, {4, 31, CellColour::OtherMonth}, {5, 1, CellColour::MonthDay},
          {35, 31, CellColour::MonthDay}, {36, 1, CellColour::OtherMonth}}},
        {"leap February", 2028, 2, 3,
         {{1, 30, CellColour::OtherMonth}, {31, 29, CellColour::MonthDay}, {32, 1, CellColour::OtherMonth}}},
    };
    const HolidayList none;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstWeekday(c.year, c.month), c.firstWeekday);
        // Today set in 1990 and no blocking leave only MonthDay and OtherMonth colours.
        const MonthCells cells = BuildCells(c.year, c.month, D(1990, 1, 1), 0, none);
        for (const Expect &e : c.cells) {
            EXPECT_EQ(cells[e.cell - 1], (DayCell{e.number, e.colour})) << "cell " << e.cell;
        }
        // The numbers run on without a gap from cell 1 to 42.
        TDateTime day = FirstCellDate(c.year, c.month);
        // FirstCellDate is the date in cell 1; cell i must show the day number of that date plus i
        // − 1.
        for (int i = 0; i < kDayCells; ++i, day += 1) EXPECT_EQ(cells[i].number, DecodeDate(day).day) << i + 1;
    }
}

// These rows show the colour precedence: Blocked wins over Today, Today wins over OtherMonth and
// MonthDay, and both holidays and the mask reach the neighbouring months' cells. August 10 is cell
// 16 because six July cells come first.
TEST(MonthCells, TodayAndBlockedColoursInEveryPartOfTheGrid) {
    // August 2026: cells 1-6 are July 26-31, cells 38-42 September 1-5.
    struct Case {
        const char *what;
        TDateTime today;
        int mask;
        std::vector<TDateTime> holidays;
        std::vector<std::pair<int, CellColour>> expect;
    } cases[] = {
        {"today in the previous month's part", D(2026, 7, 28), 0, {}, {{3, CellColour::Today}, {4, CellColour::OtherMonth}}},
        {"today in the next month's part", D(2026, 9, 2), 0, {}, {{39, CellColour::Today}}},
        {"today in the month", D(2026, 8, 10), 0, {}, {{16, CellColour::Today}, {17, CellColour::MonthDay}}},
        {"a blocked today stays blocked", D(2026, 8, 10), 0, {D(2026, 8, 10)}, {{16, CellColour::Blocked}}},
        {"holidays of both neighbouring months and of the month", D(1990, 1, 1), 0,
         {D(2026, 7, 31), D(2026, 8, 15), D(2026, 9, 5)},
         {{6, CellColour::Blocked}, {21, CellColour::Blocked}, {42, CellColour::Blocked}, {22, CellColour::MonthDay}}},
        {"blocked Sundays across the grid", D(1990, 1, 1), kSunday, {},
         {{1, CellColour::Blocked}, {8, CellColour::Blocked}, {36, CellColour::Blocked}, {2, CellColour::OtherMonth},
          {9, CellColour::MonthDay}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HolidayList holidays;
        for (TDateTime d : c.holidays) holidays.Add(d);
        const MonthCells cells = BuildCells(2026, 8, c.today, c.mask, holidays);
        for (const auto &[cell, colour] : c.expect) EXPECT_EQ(cells[cell - 1].colour, colour) << "cell " << cell;
    }
}

// The cursor moves past holidays earlier than the day asked about and stops on the first that is
// not earlier; a day blocked by the mask returns before the cursor moves, so on 7 March it stays
// on 6 March and only 19 March carries it to 20 March.
TEST(IsBlocked, WeekdaysAndHolidaysWithAForwardCursor) {
    const HolidayList holidays = Holidays({D(2026, 3, 4), D(2026, 3, 6), D(2026, 3, 20)});
    // Ascending dates, one cursor: it passes each holiday once and never moves for a blocked weekday.
    struct Step {
        TDateTime day;
        bool blocked;
        int cursorAfter;
    } steps[] = {
        {D(2026, 3, 2), false, 0},  // Monday, before every holiday
        {D(2026, 3, 4), true, 0},   // the first holiday: the cursor stays on it
        {D(2026, 3, 5), false, 1},
        {D(2026, 3, 6), true, 1},
        {D(2026, 3, 7), true, 1},   // Saturday, blocked by the mask; cursor untouched
        {D(2026, 3, 19), false, 2},
        {D(2026, 3, 21), true, 2},  // Saturday again, past the last holiday only by weekday
        {D(2026, 3, 23), false, 3},
        {D(2026, 3, 30), false, 3},
    };
    // One cursor serves the whole ascending walk and never moves back, so each holiday is passed
    // only once.
    int cursor = 0;
    for (const Step &s : steps) {
        EXPECT_EQ(IsBlocked(cursor, s.day, kSaturday, holidays), s.blocked) << DecodeDate(s.day).day;
        EXPECT_EQ(cursor, s.cursorAfter) << DecodeDate(s.day).day;
    }
}

TEST(HolidayList, KeepsAtMostFortyAscendingDatesWithoutDuplicates) {
    HolidayList list;
    std::vector<TDateTime> days;
    // i·17 mod 97 gives forty distinct offsets, since 17 and 97 share no factor and i stays below
    // 97; the reverse and rotate then feed Add out of order.
    for (int i = 0; i < kMaxHolidays; ++i) days.push_back(D(2026, 1, 1) + (i * 17) % 97);
    std::vector<TDateTime> shuffled = days;
    std::reverse(shuffled.begin() + 10, shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    for (TDateTime d : shuffled) EXPECT_TRUE(list.Add(d));
    std::sort(days.begin(), days.end());
    EXPECT_EQ(Contents(list), days);

    // Re-adding a present date returns true without growing the list; with forty dates held, a new
    // date is refused wherever it would sort, and the contents stay unchanged.
    EXPECT_TRUE(list.Add(days[5])) << "a date already there counts as added";
    EXPECT_EQ(list.count(), kMaxHolidays);
    EXPECT_FALSE(list.Add(D(2030, 1, 1))) << "a 41st date";
    EXPECT_FALSE(list.Add(D(2000, 1, 1))) << "a 41st date before all others";
    EXPECT_EQ(Contents(list), days);

    // Remove reports whether the date was there; after two removals there is room again, and dates
    // before and after all others land at the front and back.
    EXPECT_FALSE(list.Remove(D(2030, 1, 1)));
    EXPECT_TRUE(list.Remove(days[0]));
    EXPECT_TRUE(list.Remove(days[39]));
    EXPECT_FALSE(list.Remove(days[39]));
    EXPECT_EQ(list.count(), 38);
    EXPECT_TRUE(list.Add(D(2000, 1, 1)));
    EXPECT_TRUE(list.Add(D(2030, 1, 1)));
    const std::vector<TDateTime> now = Contents(list);
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
    EXPECT_EQ(now.front(), D(2000, 1, 1));
    EXPECT_EQ(now.back(), D(2030, 1, 1));
}

// The day is clamped to the new month's length and, if blocked, the search runs first in the
// move's direction and turns at the month's end or start; in the Saturday row 28 February 2026 is
// a Saturday, so the forward search turns back, passes the holiday on the 27th and stops on the
// 26th. A delta of ±12 moves a year.
TEST(MonthMove, ClampsAndSkipsBlockedDaysWithinTheNewMonth) {
    struct Case {
        const char *what;
        CalendarDay from;
        int delta, mask;
        std::vector<TDateTime> holidays;
        CalendarDay expect;
    } cases[] = {
        {"31 January into February", {2026, 1, 31}, 1, 0, {}, {2026, 2, 28}},
        {"31 January into a leap February", {2028, 1, 31}, 1, 0, {}, {2028, 2, 29}},
        {"forward onto a blocked month end turns back", {2026, 1, 31}, 1, 0, {D(2026, 2, 28)}, {2026, 2, 27}},
        {"forward onto a blocked Saturday month end turns back past a holiday", {2026, 1, 31}, 1, kSaturday,
         {D(2026, 2, 27)}, {2026, 2, 26}},
        {"31 March back into February, blocked, steps back", {2026, 3, 31}, -1, 0, {D(2026, 2, 28)}, {2026, 2, 27}},
        {"backward reaches the 1st blocked and turns forward", {2026, 3, 3}, -1, kSunday,
         {D(2026, 2, 2), D(2026, 2, 3)}, {2026, 2, 4}},
        {"forward onto a blocked day goes on forward", {2026, 1, 14}, 1, 0, {D(2026, 2, 14), D(2026, 2, 15)},
         {2026, 2, 16}},
        {"year back in the month view keeps the month", {2026, 3, 31}, -12, 0, {}, {2025, 3, 31}},
        {"year forward from a leap day", {2028, 2, 29}, 12, 0, {}, {2029, 2, 28}},
        {"three months down across the year end", {2026, 11, 30}, 3, 0, {}, {2027, 2, 28}},
        {"three months up across the year start", {2026, 2, 10}, -3, 0, {}, {2025, 11, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HolidayList holidays;
        for (TDateTime d : c.holidays) holidays.Add(d);
        const std::optional<CalendarDay> to = MonthMoveTarget(c.from, c.delta, c.mask, holidays);
        ASSERT_TRUE(to.has_value());
        EXPECT_EQ(*to, c.expect) << to->year << "-" << to->month << "-" << to->day;
    }
}

// An empty optional means the new month had no free day, by holidays or by a mask blocking all
// weekdays; the move into March succeeds because only February is blocked.
TEST(MonthMove, EndsWhenTheNewMonthHasNoDayToChoose) {
    HolidayList everyDayOfFebruary;
    for (int d = 1; d <= 28; ++d) everyDayOfFebruary.Add(D(2026, 2, d));
    EXPECT_FALSE(MonthMoveTarget({2026, 1, 31}, 1, 0, everyDayOfFebruary));
    EXPECT_FALSE(MonthMoveTarget({2026, 3, 15}, -1, 0, everyDayOfFebruary));
    EXPECT_TRUE(MonthMoveTarget({2026, 3, 15}, 1, 0, everyDayOfFebruary));
    EXPECT_FALSE(MonthMoveTarget({2026, 1, 31}, 1, kAllWeekdays, HolidayList()));
    // Only the last Saturday of February is left.
    HolidayList allButOne = everyDayOfFebruary;
    allButOne.Remove(D(2026, 2, 28));
    // From 1 March back, the search reaches a blocked 1 February, turns forward and finds the only
    // free day, the 28th; with Saturdays masked that day is blocked too.
    EXPECT_EQ(MonthMoveTarget({2026, 3, 1}, -1, 0, allButOne), (CalendarDay{2026, 2, 28}));
    EXPECT_FALSE(MonthMoveTarget({2026, 3, 1}, -1, kSaturday, allButOne));
    // The calendar's years end at 9999.
    EXPECT_FALSE(MonthMoveTarget({9999, 12, 1}, 1, 0, HolidayList()));
    EXPECT_FALSE(MonthMoveTarget({1, 1, 1}, -1, 0, HolidayList()));
}

// DayMoveTarget drops the time part, adds the delta and, if that day is blocked, keeps searching
// in the delta's direction, backward for a zero delta, across month ends. Mask 0x77 leaves only
// bit 3 clear, Wednesday, so from Wednesday 1 April the next free day is 8 April.
TEST(DayMove, CrossesMonthEndsAndStepsOverBlockedDays) {
    const int weekend = kSunday | kSaturday;
    struct Case {
        const char *what;
        TDateTime from;
        int delta, mask;
        std::vector<TDateTime> holidays;
        TDateTime expect;
    } cases[] = {
        {"right on the last day of the month", D(2026, 1, 31), 1, 0, {}, D(2026, 2, 1)},
        {"left on the 1st", D(2026, 3, 1), -1, 0, {}, D(2026, 2, 28)},
        {"down from the last week", D(2026, 12, 29), 7, 0, {}, D(2027, 1, 5)},
        {"the time part is dropped", D(2026, 5, 5) + 0.75, 1, 0, {}, D(2026, 5, 6)},
        {"right from Friday over the weekend", D(2026, 1, 30), 1, weekend, {}, D(2026, 2, 2)},
        {"left from Monday over the weekend", D(2026, 2, 2), -1, weekend, {}, D(2026, 1, 30)},
        {"right over a weekend and a holiday Monday", D(2026, 1, 30), 1, weekend, {D(2026, 2, 2)}, D(2026, 2, 3)},
        {"down onto a holiday goes on forward", D(2026, 4, 1), 7, 0, {D(2026, 4, 8), D(2026, 4, 9)}, D(2026, 4, 10)},
        {"up onto a holiday goes on backward", D(2026, 4, 15), -7, 0, {D(2026, 4, 8), D(2026, 4, 7)}, D(2026, 4, 6)},
        {"no move on a blocked day goes backward", D(2026, 4, 8), 0, 0, {D(2026, 4, 8)}, D(2026, 4, 7)},
        {"six weekdays blocked: only Wednesdays", D(2026, 4, 1), 1, 0x77, {}, D(2026, 4, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HolidayList holidays;
        for (TDateTime d : c.holidays) holidays.Add(d);
        const std::optional<TDateTime> to = DayMoveTarget(c.from, c.delta, c.mask, holidays);
        ASSERT_TRUE(to.has_value());
        EXPECT_EQ(*to, c.expect);
    }
}

// A mask with every weekday set ends the search at once in either direction, as does a step past
// 31 December 9999; forty holidays from 1 June put the answer at 1 June plus 40, 11 July.
TEST(DayMove, EndsWhenEveryWeekdayIsBlocked) {
    EXPECT_FALSE(DayMoveTarget(D(2026, 4, 1), 1, kAllWeekdays, HolidayList()));
    EXPECT_FALSE(DayMoveTarget(D(2026, 4, 1), -7, kAllWeekdays | 0x80, HolidayList()));
    EXPECT_FALSE(DayMoveTarget(D(9999, 12, 31), 1, 0, HolidayList()));
    // Forty holidays in a row are passed in one search.
    HolidayList fortyDays;
    for (int i = 0; i < kMaxHolidays; ++i) fortyDays.Add(D(2026, 6, 1) + i);
    EXPECT_EQ(DayMoveTarget(D(2026, 5, 31), 1, 0, fortyDays), D(2026, 6, 1) + kMaxHolidays);
}

// With 10 and 17, a day cell is 20 wide and 17 high from (4, 38): cell 42, column 7 and row 6,
// spans 4 + 6·20 = 124 to 144 across and 38 + 5·17 = 123 to 140 down. Month cells are 40 wide,
// three to a row 50 apart and rows 22 apart, so month 5 spans 54 to 94 and 60 to 77.
TEST(CalendarGeometry, LayoutAndHitTests) {
    const CalendarGeometry g{10, 17};
    EXPECT_EQ(g.ClientSize(), QSize(148, 144));
    EXPECT_EQ(g.DayCell(1), (Rect{4, 38, 24, 55}));
    EXPECT_EQ(g.DayCell(9), (Rect{24, 55, 44, 72}));
    EXPECT_EQ(g.DayCell(42), (Rect{124, 123, 144, 140}));
    EXPECT_EQ(g.MonthCell(5), (Rect{54, 60, 94, 77}));
    EXPECT_EQ(g.Caption(), (Rect{21, 4, 127, 21}));
    EXPECT_EQ(g.NextArrow(), (Rect{128, 4, 144, 20}));
    struct Hit {
        int x, y, day, month;
    } hits[] = {
        {4, 38, 1, 1},      // top-left corner of the grid
        {24, 40, 1, 1},     // the edge shared by cells 1 and 2 belongs to cell 1
        {25, 40, 2, 1},
        {10, 55, 1, 1},     // the edge shared by cells 1 and 8 belongs to cell 1
        {144, 140, 42, -1}, // bottom-right corner of cell 42
        {145, 140, -1, -1},
        {3, 40, -1, -1},
        {44, 40, 2, 1},     // month 1 ends at 44 (4 + 4w)
        {45, 40, 3, -1},    // the gap between months 1 and 2
        {54, 40, 3, 2},
        {10, 56, 8, -1},    // the gap between month rows
        {10, 60, 8, 4},
    };
    // Hit tests give a shared edge to the cell left of or above it, count a cell's outer edge as
    // inside, and return −1 outside any cell; day and month hits are checked independently on the
    // same points.
    for (const Hit &h : hits) {
        EXPECT_EQ(g.DayCellAt(h.x, h.y), h.day) << h.x << "," << h.y;
        EXPECT_EQ(g.MonthCellAt(h.x, h.y), h.month) << h.x << "," << h.y;
    }
}
