#pragma once
// The calendar's rules over plain values: the blocked dates, the month's 42 cells and their colours, the
// moves by months and days that skip blocked days, and the layout with its hit tests.

#include "controls/PopupCommon.h"
#include "datetime/DateTime.h"

#include <QSize>
#include <array>
#include <optional>

namespace zt::controls {

using zt::datetime::TDateTime;

inline constexpr int kMaxHolidays = 40;
inline constexpr int kDayCells = 42;
// A work-days mask with every weekday bit set: no day can be chosen.
inline constexpr int kAllWeekdays = 0x7f;

// The blocked dates: whole days, strictly ascending, at most 40.
class HolidayList {
public:
    // True when the day is in the list afterwards (also when it was there already); false when full.
    bool Add(TDateTime day);
    // True when the day was in the list.
    bool Remove(TDateTime day);
    int count() const { return count_; }
    TDateTime at(int i) const { return days_[i]; }

private:
    int lowerBound(TDateTime day) const;

    std::array<TDateTime, kMaxHolidays> days_{};
    int count_ = 0;
};

// Whether a whole day is blocked: its weekday (bit weekday - 1 of the mask) or a holiday. The cursor
// walks the holiday list forward only, so ascending dates test the whole list in one pass.
bool IsBlocked(int &cursor, TDateTime day, int workDaysMask, const HolidayList &holidays);

enum class CellColour { MonthDay, OtherMonth, Blocked, Today };
struct DayCell {
    int number = 0;
    CellColour colour = CellColour::MonthDay;
    friend bool operator==(const DayCell &, const DayCell &) = default;
};
using MonthCells = std::array<DayCell, kDayCells>;  // [0] is cell 1

// Weekday of the 1st of the month, 1 = Sunday.
int FirstWeekday(int year, int month);
// Cell index (1..42) of a day of the month shown.
inline int CellOfDay(int year, int month, int day) { return FirstWeekday(year, month) + day - 1; }
// The date shown in cell 1 of the month: the 1st itself when it is a Sunday, else the previous month's tail.
TDateTime FirstCellDate(int year, int month);
MonthCells BuildCells(int year, int month, TDateTime today, int workDaysMask, const HolidayList &holidays);

struct CalendarDay {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const CalendarDay &, const CalendarDay &) = default;
};

// Moves by delta months (-12..12), the day clamped to the new month, then to the nearest day that can be
// chosen: forward first when delta > 0, backward first otherwise, never leaving the new month. Nothing
// when the new month has no day that can be chosen or lies outside the years 1 to 9999.
std::optional<CalendarDay> MonthMoveTarget(CalendarDay from, int delta, int workDaysMask,
                                           const HolidayList &holidays);
// The whole day delta days from `from`, moved on in the direction of delta (backward for 0) past blocked
// days. Nothing when every weekday is blocked or the search leaves the years 1 to 9999.
std::optional<TDateTime> DayMoveTarget(TDateTime from, int delta, int workDaysMask, const HolidayList &holidays);

// The calendar's layout for cell width w and height h.
struct CalendarGeometry {
    int w = 0, h = 0;

    Rect Grid() const { return {4, 2 * h + 4, 14 * w + 4, 8 * h + 4}; }
    Rect PrevArrow() const { return {4, 4, 20, 20}; }
    Rect NextArrow() const { return {14 * w - 12, 4, 14 * w + 4, 20}; }
    Rect Caption() const { return {21, 4, 14 * w - 13, h + 4}; }
    Rect DayLetter(int k) const { return {4 + 2 * w * k, h + 4, 4 + 2 * w * (k + 1), 2 * h + 4}; }
    Rect DayArea() const { return {4, h + 4, 14 * w + 4, 8 * h + 4}; }
    Rect DayCell(int i) const;
    Rect MonthCell(int m) const;
    QSize ClientSize() const { return {14 * w + 8, 8 * h + 8}; }
    // First cell (in index order) that holds the point, -1 for none.
    int DayCellAt(int x, int y) const;
    int MonthCellAt(int x, int y) const;
};

}  // namespace zt::controls
