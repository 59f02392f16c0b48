#pragma once
// The platform's date-time: days since 30 December 1899 as a double, the fraction the time of day.
// For days before the epoch the fraction still counts forward from midnight (as the platform does):
// -1.25 is 29 December 1899, 6:00.

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace zt::datetime {

using TDateTime = double;

inline constexpr double kMsPerDay = 86400000.0;

struct DateParts {
    int year = 0, month = 0, day = 0;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// nullopt when the parts do not form a valid date (year 1..9999) or time.
std::optional<TDateTime> tryEncodeDate(int year, int month, int day);
std::optional<TDateTime> tryEncodeTime(int hour, int minute, int second, int msec);
// As above, for parts known to be valid; invalid parts give 0.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second = 0, int msec = 0);

// The platform's encoding error, for parts that come from stored data.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// As EncodeTime, but parts out of range raise ConvertError.
TDateTime EncodeTimeChecked(int hour, int minute, int second = 0, int msec = 0);

DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);  // rounded to the nearest millisecond
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// All three at once, for callers that need them all (the formatter).
struct DateTimeParts {
    DateParts date;
    TimeParts time;
    int dayOfWeek = 1;
};
DateTimeParts DecodeDateTime(TDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The whole day (midnight) and the time of day of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The no-return date: 14 September 1969, 0:00. Compared exactly.
inline constexpr TDateTime kNoReturnDate = 25460.0;

// Millisecond-exact conversions, for storage and for Qt widgets.
std::int64_t toMsSinceEpoch(TDateTime value);  // ms since 30 Dec 1899, 0:00, on a continuous line
TDateTime fromMsSinceEpoch(std::int64_t ms);
QDateTime toQDateTime(TDateTime value);  // local time, no time zone shift
TDateTime fromQDateTime(const QDateTime &value);

// The one clock every "now" and "today" comes from. Tests set it; otherwise it is the system's local time.
TDateTime Now();
TDateTime Today();
// The same clock's now as an instant, its offset from UTC known, for durations of real time. A test clock
// set as a local time is taken as the system's zone takes that time.
QDateTime NowInstant();
// The local time that many milliseconds of real time after an instant: across a change of the clocks the
// local time moves by an hour more or less.
TDateTime LocalTimeAfter(const QDateTime &instant, std::int64_t ms);
void setClockForTesting(std::optional<TDateTime> fixedNow);
// The test clock at an instant: Now is its local time, NowInstant the instant itself (which tells the two
// passes of an hour the clocks are set back over apart).
void setClockForTesting(const QDateTime &instant);

}  // namespace zt::datetime
