/*
 * Checks the day-count date type, where whole days count from 0 at 1899-12-30 and the fraction is
 * the time of day. The value is tested against known dates, against QDate's calendar over years 1
 * to 9999, by millisecond round trips, and with the clock that tests can fix.
 */
#include "datetime/DateTime.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

TEST(DateTime, DayCountsAndParts) {
    struct Case {
        int y, m, d;
        double days;
        int weekday;  // 1 = Sunday
    } cases[] = {
        {1899, 12, 30, 0, 7}, {1899, 12, 31, 1, 1}, {1900, 1, 1, 2, 2},   {1969, 9, 14, 25460, 1},
        {2000, 2, 29, 36585, 3}, {2021, 3, 3, 44258, 4}, {1899, 12, 29, -1, 6}, {9999, 12, 31, 2958465, 6},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        // The time of day counts away from the epoch's midnight on both sides of it.
        const double evening = c.days >= 0 ? c.days + 0.75 : c.days - 0.75;
        DateParts p = DecodeDate(evening);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
        EXPECT_EQ(DayOfWeek(evening), c.weekday) << c.days;
    }
    EXPECT_EQ(EncodeDate(1969, 9, 14), kNoReturnDate);
    // 2021 is no leap year and year 0 is out of range; the try form reports these instead of
    // giving a value.
    EXPECT_FALSE(tryEncodeDate(2021, 2, 29));
    EXPECT_FALSE(tryEncodeDate(0, 1, 1));
    EXPECT_FALSE(tryEncodeTime(24, 0, 0, 0));
}

// Parts from stored data: out of range they raise, in range they encode as EncodeTime does.
TEST(DateTime, CheckedTimeEncodingRaisesForPartsOutOfRange) {
    struct Case {
        int h, m;
        bool valid;
    } cases[] = {{0, 0, true}, {23, 59, true}, {8, 30, true}, {24, 0, false}, {-1, 0, false}, {8, 60, false}, {8, -5, false}};
    for (const Case &c : cases) {
        if (c.valid) EXPECT_EQ(EncodeTimeChecked(c.h, c.m), EncodeTime(c.h, c.m)) << c.h << ":" << c.m;
        else EXPECT_THROW(EncodeTimeChecked(c.h, c.m), ConvertError) << c.h << ":" << c.m;
    }
}

// Every day of years 1 to 9999 and some days beyond them decode as QDate's calendar has them.
TEST(DateTime, EveryDayDecodesAsTheCalendarHasIt) {
    // Adding this turns a day count into a Julian day, matching day 0 to 1899-12-30, so QDate can
    // give the expected date for each count.
    constexpr qint64 kEpochJulianDay = 2415019;
    const qint64 first = qint64(EncodeDate(1, 1, 1)) - 800, last = qint64(EncodeDate(9999, 12, 31)) + 800;
    int wrong = 0;
    // Stops after five wrong days, so a broken decoder gives a short report instead of millions of
    // failures.
    for (qint64 day = first; day <= last && wrong < 5; ++day) {
        const QDate expected = QDate::fromJulianDay(day + kEpochJulianDay);
        const DateParts p = DecodeDate(double(day));
        if (p.year != expected.year() || p.month != expected.month() || p.day != expected.day()) {
            ADD_FAILURE() << day << ": " << p.year << "-" << p.month << "-" << p.day << " is "
                          << qPrintable(expected.toString(Qt::ISODate));
            ++wrong;
        }
    }
}

TEST(DateTime, TimesRoundTripAtMillisecondPrecision) {
    const TDateTime day = EncodeDate(2026, 12, 15);
    // From midnight through noon (43200000) to the day's last millisecond.
    for (int ms : {0, 1, 999, 43200000, 86399999}) {
        const TDateTime v = day + ms / kMsPerDay;
        EXPECT_EQ(toMsSinceEpoch(fromMsSinceEpoch(toMsSinceEpoch(v))), toMsSinceEpoch(v));
        EXPECT_EQ(fromMsSinceEpoch(toMsSinceEpoch(v)), v) << ms;
        TimeParts t = DecodeTime(v);
        EXPECT_EQ(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.msec, ms);
        EXPECT_EQ(fromQDateTime(toQDateTime(v)), v);
    }
    // Before the epoch the fraction still runs forward from midnight.
    EXPECT_EQ(DecodeTime(-1.25).hour, 6);
    EXPECT_EQ(DecodeDate(-1.25).day, 29);
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(DateOf(day + 0.999), day);
    EXPECT_DOUBLE_EQ(TimeOf(day + 0.25), 0.25);
}

TEST(DateTime, TheClockCanBeSet) {
    const TDateTime fixed = EncodeDate(2026, 1, 2) + EncodeTime(9, 30);
    setClockForTesting(fixed);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Today(), EncodeDate(2026, 1, 2));
    // nullopt returns to the real clock, which the next line expects to read past the fixed day.
    setClockForTesting(std::nullopt);
    EXPECT_GT(Now(), EncodeDate(2026, 1, 3));
}

}  // namespace
