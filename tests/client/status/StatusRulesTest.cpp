/*
 * Checks the pure status rules without any dialog or database: how a stored status and its stamp
 * turn into the status shown, which shown statuses each presence view accepts, rounding up to
 * five-minute marks, the next work day past weekends and holidays, the return time each status
 * proposes, and which statuses have or ask for a return time. Each test walks a table of cases
 * around one fixed Friday and compares each function's result. The return-time tests pass the
 * next-work-day search in as a callback, so they can also count how often it is asked.
 */
#include "status/StatusRules.h"

#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

// Friday 11 December 2026.
const TDateTime kFriday = EncodeDate(2026, 12, 11);

// Seconds and milliseconds default to zero, so at(d, 10, 6) is exactly 10:06:00.000.
TDateTime at(TDateTime day, int h, int m, int s = 0, int ms = 0) { return day + EncodeTime(h, m, s, ms); }

// A presence status stamped before today shows as Old: one millisecond before midnight already
// counts. Home, Out and New keep their value whatever their age. A stamp of 0 is treated as before
// today.
TEST(DisplayedStatus, PresenceStatusesSetBeforeTodayShowOld) {
    const TDateTime today = kFriday;
    struct Case {
        const char *stored;
        TDateTime stamped;
        const char *shown;
    } cases[] = {
        {"In", at(today - 1, 23, 59, 59, 999), "Old"},
        {"In", today, "In"},  // stamped with the date only
        {"In", at(today, 10, 0), "In"},
        {"Lunch", today - 1, "Old"},
        {"Break", today - 7, "Old"},
        {"Desk", today - 1, "Old"},
        {"Idle", today - 1, "Old"},
        {"Home", today - 7, "Home"},
        {"Out", today - 7, "Out"},
        {"New", today - 7, "New"},
        {"in", today - 1, "in"},  // statuses compare exactly
        {"", today - 1, ""},
        {"In", 0, "Old"},  // never stamped
        {"Desk", today + 1, "Desk"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayedStatus(c.stored, c.stamped, today), c.shown) << c.stored << " " << c.stamped;
    }
}

// In this table Here accepts only In and Desk, and Not Here only Home, Lunch, Break and Out. Old,
// Idle, New and the empty status appear only in All.
TEST(PresenceView, WhichDisplayedStatusesEachViewShows) {
    struct Case {
        const char *shown;
        bool all, here, notHere;
    } cases[] = {
        {"In", true, true, false},    {"Desk", true, true, false},  {"Home", true, false, true},
        {"Lunch", true, false, true}, {"Break", true, false, true}, {"Out", true, false, true},
        {"Old", true, false, false},  {"Idle", true, false, false}, {"New", true, false, false},
        {"", true, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AcceptedByPresenceView(kViewAll, c.shown), c.all) << c.shown;
        EXPECT_EQ(AcceptedByPresenceView(kViewHere, c.shown), c.here) << c.shown;
        EXPECT_EQ(AcceptedByPresenceView(kViewNotHere, c.shown), c.notHere) << c.shown;
        // Any view text other than the first two is taken as Not Here.
        EXPECT_EQ(AcceptedByPresenceView("all", c.shown), c.notHere) << c.shown;
    }
}

// An In stamped yesterday is shown as Old, so it drops out of both Here and Not Here. Only All
// still lists it.
TEST(PresenceView, AnInRowStampedYesterdayLeavesTheHereView) {
    const QString shown = DisplayedStatus(status::kIn, kFriday - 1 + EncodeTime(17, 0), kFriday);
    EXPECT_FALSE(AcceptedByPresenceView(kViewHere, shown));
    EXPECT_FALSE(AcceptedByPresenceView(kViewNotHere, shown));
    EXPECT_TRUE(AcceptedByPresenceView(kViewHere, DisplayedStatus(status::kIn, kFriday, kFriday)));
}

// Seconds are dropped before rounding: 10:05:59.999 stays at 10:05 instead of moving to 10:10.
// 23:56 rolls over to the next midnight. A time already on a mark, such as 10:10, stays.
TEST(RoundUpToFiveMinutes, DropsSecondsAndMovesToTheNextMark) {
    struct Case {
        TDateTime in, out;
    } cases[] = {
        {at(kFriday, 10, 5, 59, 999), at(kFriday, 10, 5)},
        {at(kFriday, 10, 6), at(kFriday, 10, 10)},
        {at(kFriday, 10, 10), at(kFriday, 10, 10)},
        {at(kFriday, 10, 9, 59), at(kFriday, 10, 10)},
        {at(kFriday, 23, 56), kFriday + 1},
        {at(kFriday, 23, 59, 59, 999), kFriday + 1},
        {kFriday, kFriday},
        {at(kFriday, 0, 0, 30), kFriday},
        {at(kFriday, 12, 3, 40), at(kFriday, 12, 5)},
        {kNoReturnDate + EncodeTime(0, 1), kNoReturnDate + EncodeTime(0, 5)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RoundUpToFiveMinutes(c.in), c.out) << c.in;
        // Whatever the input, the result carries no seconds.
        EXPECT_EQ(DecodeTime(RoundUpToFiveMinutes(c.in)).second, 0);
    }
}

// The search starts the day after today. That is why a holiday on today itself changes nothing.
// Holidays match exact values only, so a holiday stored with a time of day does not block its
// date.
TEST(NextWorkDay, SkipsWeekendsAndHolidays) {
    const TDateTime monday = kFriday + 3;
    struct Case {
        const char *name;
        TDateTime today;
        std::vector<TDateTime> holidays;
        TDateTime expected;
    } cases[] = {
        {"friday", at(kFriday, 17, 30), {}, monday},
        {"friday, monday off", kFriday, {monday}, monday + 1},
        {"saturday", kFriday + 1, {}, monday},
        {"sunday", kFriday + 2, {}, monday},
        {"monday", monday, {}, monday + 1},
        {"before a holiday", monday, {monday + 1}, monday + 2},
        {"holidays over a weekend", kFriday - 1, {kFriday, monday, monday + 1}, monday + 2},
        {"a holiday today does not count", kFriday - 1, {kFriday - 1}, kFriday},
        {"a holiday with a time is not that day", kFriday, {monday + EncodeTime(9, 0)}, monday},
    };
    for (const Case &c : cases) {
        const auto isHoliday = [&](TDateTime d) { return IsHoliday(d, c.holidays); };
        EXPECT_EQ(NextWorkDay(c.today, isHoliday), c.expected) << c.name;
    }
    // With no holiday test at all, only weekends are skipped.
    EXPECT_EQ(NextWorkDay(kFriday, nullptr), monday);
}

// Lunch and Break give now plus their minutes, rounded up: 12:03:40 + 30 = 12:33:40, which becomes
// 12:35. 23:50 + 15 crosses into 0:05 the next day. In and Out round now alone, with seconds
// dropped, so 9:00:01 gives 9:00. Status names are matched exactly, so lowercase lunch gets no
// return, like Desk.
TEST(ReturnTime, ByStatus) {
    const TDateTime monday = kFriday + 3;
    struct Case {
        const char *status;
        TDateTime now;
        int lunch, brk;
        TDateTime expected;
    } cases[] = {
        {"Lunch", at(kFriday, 12, 3, 40), 30, 15, at(kFriday, 12, 35)},
        {"Lunch", at(kFriday, 12, 3, 40), 60, 15, at(kFriday, 13, 5)},
        {"Lunch", at(kFriday, 11, 58), 90, 15, at(kFriday, 13, 30)},
        {"Lunch", at(kFriday, 11, 58), 119, 15, at(kFriday, 14, 0)},
        {"Break", at(kFriday, 15, 0), 30, 15, at(kFriday, 15, 15)},
        {"Break", at(kFriday, 23, 50), 30, 15, kFriday + 1 + EncodeTime(0, 5)},
        // Durations beyond what an hour and minutes can hold still give now + the duration.
        {"Lunch", at(kFriday, 12, 3, 40), 120, 15, at(kFriday, 14, 5)},
        {"Break", at(kFriday, 9, 0), 30, 600, at(kFriday, 19, 0)},
        {"Lunch", at(kFriday, 12, 0), 24 * 60 + 2, 15, at(kFriday + 1, 12, 5)},
        // A negative duration counts as none.
        {"Lunch", at(kFriday, 12, 3, 40), -10, 15, at(kFriday, 12, 5)},
        {"Break", at(kFriday, 12, 0), 30, -1, at(kFriday, 12, 0)},
        {"In", at(kFriday, 9, 0), 30, 15, at(kFriday, 9, 0)},
        {"In", at(kFriday, 9, 0, 1), 30, 15, at(kFriday, 9, 0)},
        {"In", at(kFriday, 9, 1), 30, 15, at(kFriday, 9, 5)},
        {"Out", at(kFriday, 16, 58), 30, 15, at(kFriday, 17, 0)},
        {"Home", at(kFriday, 16, 0), 30, 15, at(monday, 8, 30)},
        {"Desk", at(kFriday, 9, 3), 30, 15, kNoReturnDate},
        {"Idle", at(kFriday, 9, 3), 30, 15, kNoReturnDate},
        {"New", at(kFriday, 9, 3), 30, 15, kNoReturnDate},
        {"lunch", at(kFriday, 9, 3), 30, 15, kNoReturnDate},
        {"", at(kFriday, 9, 3), 30, 15, kNoReturnDate},
    };
    for (const Case &c : cases) {
        ReturnTimeInputs inputs;
        inputs.now = c.now;
        inputs.lunchMinutes = c.lunch;
        inputs.breakMinutes = c.brk;
        inputs.arrivalTime = EncodeTime(8, 30);
        // Passing nullptr as the holiday test makes Home land on the Monday after this Friday.
        inputs.nextWorkDay = [&] { return NextWorkDay(c.now, nullptr); };
        EXPECT_EQ(ReturnTimeForStatus(c.status, inputs), c.expected) << c.status << " " << c.lunch << "/" << c.brk;
    }
}

TEST(ReturnTime, HomeIsTheArrivalTimeOfTheNextWorkDay) {
    const TDateTime monday = kFriday + 3;
    ReturnTimeInputs inputs;
    inputs.now = at(kFriday, 14, 2, 17);
    // The arrival time is used as given. 8:32:10 keeps its seconds and is not moved to a mark.
    inputs.arrivalTime = EncodeTime(8, 32, 10);  // not moved to a five-minute mark
    int asked = 0;
    inputs.nextWorkDay = [&] {
        ++asked;
        return monday + 1;
    };
    EXPECT_EQ(ReturnTimeForStatus(status::kHome, inputs), monday + 1 + EncodeTime(8, 32, 10));
    EXPECT_EQ(asked, 1);
    // Only the time of day of a stored arrival counts.
    inputs.arrivalTime = EncodeDate(2001, 5, 5) + EncodeTime(7, 45);
    EXPECT_EQ(ReturnTimeForStatus(status::kHome, inputs), monday + 1 + EncodeTime(7, 45));
    // Other statuses do not look for the next work day (it searches the holidays).
    for (const QString &s : kStatusNames) {
        if (s != status::kHome) ReturnTimeForStatus(s, inputs);
    }
    EXPECT_EQ(asked, 2);
}

// offers is whether the status has a return time at all; the dialog enables its calendar button
// only then. asks is whether picking the status opens the Return dialog first, as the In hot key
// test shows.
TEST(StatusEditors, WhichStatusesOfferAndAskForAReturnTime) {
    struct Case {
        const char *status;
        bool offers, asks;
    } cases[] = {
        {"In", true, true},     {"Home", true, false}, {"Lunch", true, false}, {"Break", true, false},
        {"Out", true, true},    {"Desk", false, false}, {"Idle", false, false}, {"New", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StatusHasReturnTime(c.status), c.offers) << c.status;
        EXPECT_EQ(StatusAsksReturnTime(c.status), c.asks) << c.status;
    }
}

}  // namespace
