/*
 * Converts between TDateTime, a day count from 30 December 1899 whose fraction is the time of day,
 * and calendar parts, milliseconds and QDateTime. Decoding always first turns the value into whole
 * milliseconds from that epoch, then floor-divides by the day, so values before the epoch land on
 * the right day. The clock reads a fixed test value when one is set and the system clock
 * otherwise. The test clock is kept both as a local TDateTime and as a UTC instant.
 */
#include "datetime/DateTime.h"

#include <QDate>
#include <atomic>
#include <cmath>
#include <limits>

namespace zt::datetime {

namespace {

constexpr qint64 kEpochJulianDay = 2415019;  // 30 December 1899
constexpr std::int64_t kMsPerDayInt = 86400000;
constexpr std::int64_t kFirstDay = -693593;  // 1 January 0001
constexpr std::int64_t kLastDay = 2958465;   // 31 December 9999
constexpr std::int64_t kDaysFromYear0March1 = 693899;  // day 0 counted from 1 March 0000

// Rounds toward negative infinity: floorDiv(-1, 86400000) is -1 where plain division gives 0, so a
// moment before day 0 lands on day -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The test clock; NaN when the system's clock counts. Atomic, as the board reads it for every row.
std::atomic<TDateTime> fixedClock{std::numeric_limits<TDateTime>::quiet_NaN()};
// The test clock's instant in milliseconds since 1970 UTC, when it was set as one.
constexpr std::int64_t kNoInstant = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> fixedInstant{kNoInstant};

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0, so every day fails the check in tryEncodeDate.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::optional<TDateTime> tryEncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    // Julian day numbers give the day count, with the epoch as day 0.
    return double(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

std::optional<TDateTime> tryEncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999) {
        return std::nullopt;
    }
    return (((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
}

// Invalid parts give 0.0 here; EncodeTimeChecked throws instead.
TDateTime EncodeDate(int year, int month, int day) { return tryEncodeDate(year, month, day).value_or(0.0); }
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    return tryEncodeTime(hour, minute, second, msec).value_or(0.0);
}

TDateTime EncodeTimeChecked(int hour, int minute, int second, int msec) {
    if (const std::optional<TDateTime> time = tryEncodeTime(hour, minute, second, msec)) return *time;
    // Pads minute and second to two digits and milliseconds to three: 25, 7, 3, 4 read
    // "25:07:03.004".
    throw ConvertError(QStringLiteral("%1:%2:%3.%4 is not a valid time of day.")
                           .arg(hour)
                           .arg(minute, 2, 10, QLatin1Char('0'))
                           .arg(second, 2, 10, QLatin1Char('0'))
                           .arg(msec, 3, 10, QLatin1Char('0'))
                           .toStdString());
}

// The fraction's magnitude is the time even on negative days: -1.25 gives -86400000 + 21600000 =
// -64800000 ms, which decodes to day -1 at 06:00.
std::int64_t toMsSinceEpoch(TDateTime value) {
    const double day = std::trunc(value);
    const double frac = std::fabs(value - day);
    return std::int64_t(day) * kMsPerDayInt + std::llround(frac * kMsPerDay);
}

TDateTime fromMsSinceEpoch(std::int64_t ms) {
    const std::int64_t day = floorDiv(ms, kMsPerDayInt);
    const std::int64_t rest = ms - day * kMsPerDayInt;
    // Before day 0 the time is subtracted, so day -1 with six hours gives back -1.25.
    return day >= 0 ? double(day) + rest / kMsPerDay : double(day) - rest / kMsPerDay;
}

namespace {

DateParts dateOfDay(std::int64_t day) {
    if (day < kFirstDay || day > kLastDay) {
        // Outside years 1..9999 QDate's calendar holds (it has no year 0).
        const QDate d = QDate::fromJulianDay(day + kEpochJulianDay);
        return {d.year(), d.month(), d.day()};
    }
    // The proleptic Gregorian calendar in 400-year eras from 1 March 0000, without QDate's three calls
    // (dates are decoded for every board row).
    const std::int64_t z = day + kDaysFromYear0March1;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // The terms take out the leap days of every 4, 100 and 400 years; for day 0 this gives year of
    // era 299 and day of year 304.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day of year 304 gives shifted month 9, day 30, month 12: 30 December 1899.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    const int dayOfMonth = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, dayOfMonth};
}

TimeParts timeOfDay(std::int64_t msOfDay) {
    TimeParts t;
    t.msec = int(msOfDay % 1000);
    msOfDay /= 1000;
    t.second = int(msOfDay % 60);
    msOfDay /= 60;
    t.minute = int(msOfDay % 60);
    t.hour = int(msOfDay / 60);
    return t;
}

int weekdayOfDay(std::int64_t day) {
    // Day 0 (30 December 1899) was a Saturday.
    return int(((day % 7) + 7 + 6) % 7) + 1;
}

}  // namespace

DateParts DecodeDate(TDateTime value) { return dateOfDay(floorDiv(toMsSinceEpoch(value), kMsPerDayInt)); }

TimeParts DecodeTime(TDateTime value) {
    const std::int64_t ms = toMsSinceEpoch(value);
    return timeOfDay(ms - floorDiv(ms, kMsPerDayInt) * kMsPerDayInt);
}

int DayOfWeek(TDateTime value) { return weekdayOfDay(floorDiv(toMsSinceEpoch(value), kMsPerDayInt)); }

DateTimeParts DecodeDateTime(TDateTime value) {
    const std::int64_t ms = toMsSinceEpoch(value);
    const std::int64_t day = floorDiv(ms, kMsPerDayInt);
    return {dateOfDay(day), timeOfDay(ms - day * kMsPerDayInt), weekdayOfDay(day)};
}

TDateTime DateOf(TDateTime value) {
    return double(floorDiv(toMsSinceEpoch(value), kMsPerDayInt));
}

TDateTime TimeOf(TDateTime value) {
    const std::int64_t ms = toMsSinceEpoch(value);
    return (ms - floorDiv(ms, kMsPerDayInt) * kMsPerDayInt) / kMsPerDay;
}

QDateTime toQDateTime(TDateTime value) {
    const std::int64_t ms = toMsSinceEpoch(value);
    const std::int64_t day = floorDiv(ms, kMsPerDayInt);
    const QDate date = QDate::fromJulianDay(day + kEpochJulianDay);
    // The millisecond of the day is below 86400000, so it fits in int.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms - day * kMsPerDayInt)));
}

TDateTime fromQDateTime(const QDateTime &value) {
    const std::int64_t day = value.date().toJulianDay() - kEpochJulianDay;
    return fromMsSinceEpoch(day * kMsPerDayInt + value.time().msecsSinceStartOfDay());
}

TDateTime Now() {
    const TDateTime fixed = fixedClock.load(std::memory_order_relaxed);
    // A set test clock wins; NaN marks it unset.
    if (!std::isnan(fixed)) return fixed;
    return fromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today() { return DateOf(Now()); }

QDateTime NowInstant() {
    const std::int64_t instant = fixedInstant.load(std::memory_order_relaxed);
    // An instant set directly is returned in UTC; a clock set only as a TDateTime is read as local
    // time.
    if (instant != kNoInstant) return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
    const TDateTime fixed = fixedClock.load(std::memory_order_relaxed);
    if (!std::isnan(fixed)) return toQDateTime(fixed);
    return QDateTime::currentDateTimeUtc();
}

TDateTime LocalTimeAfter(const QDateTime &instant, std::int64_t ms) {
    return fromQDateTime(instant.addMSecs(ms).toLocalTime());
}

void setClockForTesting(std::optional<TDateTime> fixedNow) {
    // Any instant is cleared, so NowInstant falls back to the local value or the system clock.
    fixedInstant.store(kNoInstant, std::memory_order_relaxed);
    fixedClock.store(fixedNow.value_or(std::numeric_limits<TDateTime>::quiet_NaN()), std::memory_order_relaxed);
}

void setClockForTesting(const QDateTime &instant) {
    // Both views of one moment are stored: the instant for NowInstant and its local time for Now.
    fixedInstant.store(instant.toMSecsSinceEpoch(), std::memory_order_relaxed);
    fixedClock.store(fromQDateTime(instant.toLocalTime()), std::memory_order_relaxed);
}

}  // namespace zt::datetime
