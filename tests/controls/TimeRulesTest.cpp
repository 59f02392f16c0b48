/*
 * Tests the value rules behind the time popup without any widget. OpenTimeFields splits a time
 * into the fields shown, StepHour, StepMinute and ToggleAmPm change those fields, and ComposeTime
 * turns them back into a time of day. The last test checks TimePopupGeometry's sizes and its hit
 * test on a cell 10 wide and 17 high.
 */
#include "controls/TimeRules.h"

#include <gtest/gtest.h>

using namespace zt::controls;
using zt::datetime::EncodeDate;
using zt::datetime::EncodeTime;

namespace {

// The designators are passed in, so the tests do not depend on the locale.
const QString kAm = QStringLiteral("AM"), kPm = QStringLiteral("PM");

}  // namespace

// On a 12-hour clock, 0 shows as 12 AM, 12 as 12 PM and 23 as 11 PM. Seconds, milliseconds and the
// date part are dropped. Every result starts on the hour field, and the last field is AM/PM or the
// minute.
TEST(TimeFields, ShownForATime) {
    struct Case {
        TDateTime time;
        bool twentyFour;
        int hour, minute;
        const char *amPm;
    } cases[] = {
        {EncodeTime(0, 40), false, 12, 40, "AM"},
        {EncodeTime(12, 5), false, 12, 5, "PM"},
        {EncodeTime(11, 59, 59, 999), false, 11, 59, "AM"},
        {EncodeTime(23, 7), false, 11, 7, "PM"},
        {EncodeDate(2026, 5, 1) + EncodeTime(13, 30, 12), false, 1, 30, "PM"},
        {EncodeTime(0, 40), true, 0, 40, ""},
        {EncodeTime(23, 55), true, 23, 55, ""},
    };
    for (const Case &c : cases) {
        const TimeFields f = OpenTimeFields(c.time, c.twentyFour, kAm, kPm);
        EXPECT_EQ(f.hour, c.hour) << c.time;
        EXPECT_EQ(f.minute, c.minute) << c.time;
        EXPECT_EQ(f.amPm, QString::fromLatin1(c.amPm)) << c.time;
        EXPECT_EQ(f.field, kHourField);
        EXPECT_EQ(f.lastField, c.twentyFour ? kMinuteField : kAmPmField);
    }
}

// Hours wrap within 1 to 12, or within 0 to 23 on a 24-hour clock, and they never change AM/PM.
// Minutes move by 5 and wrap without changing the hour. The composed time is checked against the
// time of day.
TEST(TimeFields, SteppingAndTheTimeItComposes) {
    enum Step { HourUp, HourDown, MinuteUp, MinuteDown, Toggle };
    struct Case {
        const char *what;
        int hour, minute;  // of the day, 0..23
        bool twentyFour;
        Step step;
        int expectHour, expectMinute;
        TDateTime composed;
    } cases[] = {
        {"11 AM up gives 12 AM, midnight", 11, 20, false, HourUp, 12, 20, EncodeTime(0, 20)},
        {"12 PM up wraps to 1 PM", 12, 0, false, HourUp, 1, 0, EncodeTime(13, 0)},
        {"1 AM down gives 12 AM", 1, 15, false, HourDown, 12, 15, EncodeTime(0, 15)},
        {"minute 57 up gives 02, hour unchanged", 9, 57, false, MinuteUp, 9, 2, EncodeTime(9, 2)},
        {"minute 03 down gives 58, hour unchanged", 9, 3, false, MinuteDown, 9, 58, EncodeTime(9, 58)},
        {"minute 55 up gives 00", 9, 55, false, MinuteUp, 9, 0, EncodeTime(9, 0)},
        {"AM toggles to PM", 7, 10, false, Toggle, 7, 10, EncodeTime(19, 10)},
        {"24-hour 23 up wraps to 0", 23, 45, true, HourUp, 0, 45, EncodeTime(0, 45)},
        {"24-hour 0 down wraps to 23", 0, 45, true, HourDown, 23, 45, EncodeTime(23, 45)},
        {"24-hour 11 up gives noon", 11, 0, true, HourUp, 12, 0, EncodeTime(12, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TimeFields f = OpenTimeFields(EncodeTime(c.hour, c.minute), c.twentyFour, kAm, kPm);
        switch (c.step) {
        case HourUp: StepHour(f, true); break;
        case HourDown: StepHour(f, false); break;
        case MinuteUp: StepMinute(f, true); break;
        case MinuteDown: StepMinute(f, false); break;
        case Toggle: ToggleAmPm(f, kAm, kPm); break;
        }
        EXPECT_EQ(f.hour, c.expectHour);
        EXPECT_EQ(f.minute, c.expectMinute);
        EXPECT_DOUBLE_EQ(ComposeTime(f, kAm), c.composed);
    }
}

TEST(TimeFields, MinuteStepsKeepTheirRemainderAllTheWayRound) {
    TimeFields f = OpenTimeFields(EncodeTime(10, 7), false, kAm, kPm);
    // Starting from 7, each step adds 5 and keeps the remainder 2 modulo 5, so 57 goes to 2 and
    // twelve steps come back to 7 with the hour still 10.
    const int up[] = {12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 2, 7};
    for (int expect : up) {
        StepMinute(f, true);
        EXPECT_EQ(f.minute, expect);
        EXPECT_EQ(f.hour, 10);
    }
}

TEST(TimeFields, DesignatorsLongerThanTwoCharacters) {
    const QString am = QStringLiteral("a.m."), pm = QStringLiteral("p.m.");
    TimeFields f = OpenTimeFields(EncodeTime(8, 0), false, am, pm);
    // Only the first two characters of a designator are kept for display.
    EXPECT_EQ(f.amPm, QStringLiteral("a."));
    EXPECT_DOUBLE_EQ(ComposeTime(f, am), EncodeTime(8, 0));
    ToggleAmPm(f, am, pm);
    EXPECT_EQ(f.amPm, QStringLiteral("p."));
    EXPECT_DOUBLE_EQ(ComposeTime(f, am), EncodeTime(20, 0));
    ToggleAmPm(f, am, pm);
    EXPECT_EQ(f.amPm, QStringLiteral("a."));

    // Designators that share their first two characters cannot be told apart: always AM.
    const QString am2 = QStringLiteral("vorm."), pm2 = QStringLiteral("vorn.");
    TimeFields g = OpenTimeFields(EncodeTime(15, 0), false, am2, pm2);
    // ComposeTime reads the field as AM when it matches the first two characters of the AM
    // designator. Here "vo" matches both, so 15:00 comes back as 3:00, and toggling cannot change
    // that.
    EXPECT_DOUBLE_EQ(ComposeTime(g, am2), EncodeTime(3, 0));
    ToggleAmPm(g, am2, pm2);
    EXPECT_DOUBLE_EQ(ComposeTime(g, am2), EncodeTime(3, 0));
}

TEST(TimeFields, Texts) {
    // The hour is padded to two places with a blank, and 0 is kept as " 0". The minute is padded
    // with a zero.
    EXPECT_EQ(HourText(1), QStringLiteral(" 1"));
    EXPECT_EQ(HourText(12), QStringLiteral("12"));
    EXPECT_EQ(HourText(0), QStringLiteral(" 0"));
    EXPECT_EQ(MinuteText(5), QStringLiteral("05"));
    EXPECT_EQ(MinuteText(40), QStringLiteral("40"));
}

TEST(TimePopupGeometry, SizesAndHitTests) {
    // A cell 10 wide and 17 high, the result of CellMetricsFor(5, 13).
    const TimePopupGeometry g{10, 17};
    EXPECT_EQ(g.ClientSize(false), QSize(113, 27));
    EXPECT_EQ(g.ClientSize(true), QSize(77, 27));
    EXPECT_EQ(g.HourSpin(), (Rect{24, 3, 40, 23}));
    EXPECT_EQ(g.MinuteSpin(), (Rect{60, 3, 76, 23}));
    EXPECT_EQ(g.AmPmSpin(), (Rect{96, 3, 112, 23}));
    // The minute text cell runs from the hour spin box's right edge (40) to the minute spin box's
    // left edge (60), and from 5 to 22 down.
    EXPECT_EQ(g.TextRectOf(g.MinuteSpin()), (Rect{40, 5, 60, 22}));
    struct Hit {
        int x, y;
        bool twentyFour;
        TimeHit expect;
    } hits[] = {
        {30, 13, false, TimeHit::HourUp},     // the middle row belongs to the upper half
        {30, 14, false, TimeHit::HourDown},
        {30, 3, false, TimeHit::HourUp},
        {30, 23, false, TimeHit::HourDown},
        {30, 24, false, TimeHit::None},
        {24, 10, false, TimeHit::HourText},   // the text cell's right edge is the spin box's left edge
        {4, 5, false, TimeHit::HourText},
        {3, 10, false, TimeHit::None},
        {41, 10, false, TimeHit::MinuteText},
        {40, 10, false, TimeHit::MinuteText}, // the hour spin box's right edge is the minute text's left edge
        {70, 20, false, TimeHit::MinuteDown},
        {80, 10, false, TimeHit::AmPmText},
        {100, 5, false, TimeHit::AmPmUp},
        {100, 20, false, TimeHit::AmPmDown},
        {80, 10, true, TimeHit::None},        // no AM/PM field on a 24-hour clock
        {100, 5, true, TimeHit::None},
    };
    for (const Hit &h : hits) {
        EXPECT_EQ(g.HitAt(h.twentyFour, h.x, h.y), h.expect) << h.x << "," << h.y << " 24h " << h.twentyFour;
    }
}
