/*
 * Holds the calendar's rules as plain functions over dates: the ascending holiday list, the
 * blocked test, the 42 cells of a month, the searches that step past blocked days and the layout
 * arithmetic. BuildCells and the free-day scan share IsBlocked, whose forward-only cursor lets an
 * ascending walk scan the holiday list once; single lookups go through Blocked with a fresh
 * cursor.
 */
#include "controls/CalendarRules.h"

namespace zt::controls {

using namespace zt::datetime;

namespace {

constexpr int kFirstYear = 1, kLastYear = 9999;

bool InYearRange(TDateTime day) {
    return day >= EncodeDate(kFirstYear, 1, 1) && day <= EncodeDate(kLastYear, 12, 31);
}

// A fresh cursor per call, needed where a search walks backward, which the forward-only cursor
// cannot follow.
bool Blocked(TDateTime day, int mask, const HolidayList &holidays) {
    int cursor = 0;
    return IsBlocked(cursor, day, mask, holidays);
}

}  // namespace

int HolidayList::lowerBound(TDateTime day) const {
    // Index of the first entry not below day, or count_ when every entry is smaller.
    int i = 0;
    while (i < count_ && day > days_[i]) ++i;
    return i;
}

bool HolidayList::Add(TDateTime day) {
    const int i = lowerBound(day);
    if (i < count_ && days_[i] == day) return true;
    if (count_ >= kMaxHolidays) return false;
    // Shifts the tail right by one to keep the list ascending.
    for (int k = count_; k > i; --k) days_[k] = days_[k - 1];
    days_[i] = day;
    ++count_;
    return true;
}

bool HolidayList::Remove(TDateTime day) {
    const int i = lowerBound(day);
    if (i >= count_ || days_[i] != day) return false;
    for (int k = i; k < count_ - 1; ++k) days_[k] = days_[k + 1];
    --count_;
    return true;
}

bool IsBlocked(int &cursor, TDateTime day, int mask, const HolidayList &holidays) {
    // E.g. mask 0x41 blocks Sunday (bit 0) and Saturday (bit 6), Sunday being weekday 1.
    if (mask & (1 << (DayOfWeek(day) - 1))) return true;
    while (cursor < holidays.count() && holidays.at(cursor) < day) ++cursor;
    return cursor < holidays.count() && holidays.at(cursor) == day;
}

int FirstWeekday(int year, int month) { return DayOfWeek(EncodeDate(year, month, 1)); }

// E.g. when the 1st is a Wednesday (4), cell 1 shows the date three days earlier.
TDateTime FirstCellDate(int year, int month) { return EncodeDate(year, month, 1) - (FirstWeekday(year, month) - 1); }

MonthCells BuildCells(int year, int month, TDateTime today, int mask, const HolidayList &holidays) {
    const int fw = FirstWeekday(year, month);
    // E.g. 30 days with the 1st on a Tuesday (3) puts the month in cells 3 to 32, the previous
    // month's tail in cells 1 and 2, and the next month's 1 to 10 in cells 33 to 42.
    const int last = DaysInMonth(year, month) + fw - 1;
    TDateTime d = FirstCellDate(year, month);
    int prevNumber = DecodeDate(d).day, nextNumber = 1, cursor = 0;
    MonthCells cells;
    for (int i = 1; i <= kDayCells; ++i, d += 1) {
        DayCell &cell = cells[i - 1];
        if (i < fw) {
            cell = {prevNumber++, CellColour::OtherMonth};
        } else if (i > last) {
            cell = {nextNumber++, CellColour::OtherMonth};
        } else {
            cell = {i - fw + 1, CellColour::MonthDay};
        }
        // A blocked day keeps its number, and its colour wins over today's.
        if (IsBlocked(cursor, d, mask, holidays)) {
            cell.colour = CellColour::Blocked;
        } else if (d == today) {
            cell.colour = CellColour::Today;
        }
    }
    return cells;
}

std::optional<CalendarDay> MonthMoveTarget(CalendarDay from, int delta, int mask, const HolidayList &holidays) {
    // With delta in -12..12 one wrap suffices, since month + delta lies in -11..24.
    int year = from.year, month = from.month + delta;
    if (month < 1) {
        --year;
        month += 12;
    } else if (month > 12) {
        ++year;
        month -= 12;
    }
    if (year < kFirstYear || year > kLastYear) return std::nullopt;
    const int dim = DaysInMonth(year, month);
    const TDateTime first = EncodeDate(year, month, 1);
    bool anyFree = false;
    int cursor = 0;
    // Checked first, so the walk below always finds a free day.
    for (int d = 0; d < dim && !anyFree; ++d) anyFree = !IsBlocked(cursor, first + d, mask, holidays);
    if (!anyFree) return std::nullopt;

    int day = std::min(from.day, dim);
    int step = delta > 0 ? 1 : -1;
    // From 31 January forward into a February whose 28th is blocked, the 28th is the month's end,
    // so the walk turns back to the 27th.
    while (Blocked(first + day - 1, mask, holidays)) {
        if (step == 1 && day == dim) {
            step = -1;
        } else if (step == -1 && day == 1) {
            step = 1;
        }
        day += step;
    }
    return CalendarDay{year, month, day};
}

std::optional<TDateTime> DayMoveTarget(TDateTime from, int delta, int mask, const HolidayList &holidays) {
    if ((mask & kAllWeekdays) == kAllWeekdays) return std::nullopt;
    TDateTime day = DateOf(from + delta);
    const int step = delta > 0 ? 1 : -1;
    // Some weekday is free and the holidays are finite, so this ends within a few weeks.
    while (InYearRange(day) && Blocked(day, mask, holidays)) day += step;
    if (!InYearRange(day)) return std::nullopt;
    return day;
}

Rect CalendarGeometry::DayCell(int i) const {
    // Rows of seven cells, 2w wide and h high, below two header rows; e.g. cell 9 is row 1, column
    // 1, starting at x = 4 + 2w.
    const int r = (i - 1) / 7, c = (i - 1) % 7;
    return {4 + 2 * w * c, 2 * h + 4 + h * r, 4 + 2 * w * (c + 1), 2 * h + 4 + h * (r + 1)};
}

Rect CalendarGeometry::MonthCell(int m) const {
    const int r = (m - 1) / 3, c = (m - 1) % 3;
    // Three columns 4w wide with a gap of w, rows h + 5 apart; e.g. May is row 1, column 1, at
    // left 4 + 5w, top 3h + 9.
    const int left = 4 + 5 * w * c, top = 2 * h + 4 + (h + 5) * r;
    return {left, top, left + 4 * w, top + h};
}

int CalendarGeometry::DayCellAt(int x, int y) const {
    for (int i = 1; i <= kDayCells; ++i) {
        if (PointInRect(DayCell(i), x, y)) return i;
    }
    return -1;
}

int CalendarGeometry::MonthCellAt(int x, int y) const {
    for (int m = 1; m <= 12; ++m) {
        if (PointInRect(MonthCell(m), x, y)) return m;
    }
    return -1;
}

}  // namespace zt::controls
