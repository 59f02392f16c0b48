/*
 * Table-driven tests pin the pure decision functions behind the client's minute timer, idle
 * detection, activity notices and start-up window state, so each rule is checked without a clock
 * or a database. Each test walks an array of cases and streams the inputs into the failure message
 * to name the row that broke. Tick arguments are unsigned 32-bit millisecond counters, and several
 * rows sit just either side of the counter's wrap.
 */
#include "status/TickRules.h"

#include <gtest/gtest.h>

namespace {

// The interval is the time left to the next full minute plus one second: at 42.300 s there are 17
// 700 ms to go, plus 1 000 gives 18 700; at exactly 0.000 it is a whole minute plus one second, 61
// 000.
TEST(MinuteTimer, FiresOneSecondAfterTheNextFullMinute) {
    struct Case {
        int s, ms;
        unsigned interval;
    } cases[] = {
        {42, 300, 18700}, {0, 0, 61000}, {59, 999, 1001}, {0, 1, 60999}, {1, 0, 60000}, {59, 0, 2000},
    };
    for (const Case &c : cases) EXPECT_EQ(MinuteTimerInterval(c.s, c.ms), c.interval) << c.s << "." << c.ms;
}

// Elapsed time is now minus last in unsigned arithmetic, so in the wrap row 500 minus (0xFFFFFFFF
// − 600 000) comes out as 600 501, above the limit; the late-answer row expects false although
// that subtraction would wrap to a huge value.
TEST(IdleTime, StrictlyMoreThanTheLimitAcrossTheCounterWrap) {
    const int limit = 10 * 60000;
    struct Case {
        std::uint32_t now, last;
        bool passed;
    } cases[] = {
        {1'000'000, 1'000'000 - 599'999, false},
        {1'000'000, 1'000'000 - 600'000, false},  // exactly the limit is not yet idle
        {1'000'000, 1'000'000 - 600'001, true},
        {500, 0xFFFFFFFFu - 600'000, true},       // the counter wrapped since the last input
        {500, 0xFFFFFFFFu - 10, false},
        {1'000'000, 1'000'100, false},            // input after now (a late answer) is no idle time
    };
    for (const Case &c : cases) EXPECT_EQ(IdleTimePassed(c.now, c.last, limit), c.passed) << c.now << " " << c.last;
}

// The decision's first member asks for idle marking and the second for a refresh; in these rows
// keys −1 and 0 refresh, the away statuses do neither, and only "Desk" with the setting, the
// library and the passed limit all true asks for the marking.
TEST(MinuteTick, FirstMatchingRowDecidesWorkAndRefresh) {
    struct Case {
        int key;
        const char *status;
        bool markIdle, loaded, passed;
        TickDecision want;
    } cases[] = {
        {-1, "", false, false, false, {false, true}},        // Guest watches the board
        {0, "", true, true, true, {false, true}},            // the administrator too
        {3, "In", true, true, true, {false, false}},         // away: nobody watches
        {3, "Lunch", false, false, false, {false, false}},
        {3, "Idle", true, true, true, {false, false}},
        {3, "Desk", false, true, true, {false, true}},       // no idle marking wanted
        {3, "Desk", true, false, true, {false, true}},       // no library to ask
        {3, "Desk", true, true, false, {false, true}},       // still within the limit
        {3, "Desk", true, true, true, {true, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideTick({c.key, c.status, c.markIdle, c.loaded, c.passed}), c.want)
            << c.key << " " << c.status << " " << c.markIdle << c.loaded << c.passed;
}

// Only the two outcomes where nothing was written back ask for a refresh.
TEST(MinuteTick, IdleMarkingRefreshesOnlyWhenNothingWasStored) {
    struct Case {
        IdleMarking outcome;
        bool refresh;
    } cases[] = {
        {IdleMarking::OwnRecordNotFound, true},
        {IdleMarking::LockRefused, true},
        {IdleMarking::ChangedElsewhere, false},
        {IdleMarking::Marked, false},
    };
    for (const Case &c : cases) EXPECT_EQ(RefreshAfterIdleMarking(c.outcome), c.refresh) << int(c.outcome);
}

// The first member says whether the notice stores anything, the second whether the stored remark
// is cleared; "Idle" comes back either way, other away statuses only with Auto Desk.
TEST(ActivityNotice, IdleAndAutoDeskComeBackToTheDesk) {
    struct Case {
        const char *stored;
        bool autoDesk;
        NoticeDecision want;
    } cases[] = {
        {"Idle", false, {true, false}},  // the remark stays
        {"Idle", true, {true, false}},
        {"Lunch", true, {true, true}},   // Auto Desk clears it
        {"Home", true, {true, true}},
        {"Lunch", false, {false, false}},
        {"Desk", true, {false, false}},  // at the Desk already: nothing stored
        {"Desk", false, {false, false}},
    };
    for (const Case &c : cases) EXPECT_EQ(DecideNotice(c.stored, c.autoDesk), c.want) << c.stored << " " << c.autoDesk;
}

// Waiting lasts while now minus the refusal time, modulo 2^32, is below kNoticeRetryMs; from
// 0xFFFFFFFF − 100 to 200 is 301 ms, so these rows need kNoticeRetryMs above 301.
TEST(ActivityNotice, ARefusedLockHoldsLaterNoticesOffForAFewSeconds) {
    struct Case {
        bool refused;
        std::uint32_t at, now;
        bool waits;
    } cases[] = {
        {false, 0, 10, false},
        {true, 1000, 1000, true},
        {true, 1000, 1000 + kNoticeRetryMs - 1, true},
        {true, 1000, 1000 + kNoticeRetryMs, false},
        {true, 0xFFFFFFFFu - 100, 200, true},  // across the wrap
        {true, 0xFFFFFFFFu - 100, kNoticeRetryMs, false},
    };
    for (const Case &c : cases) EXPECT_EQ(NoticeWaits(c.refused, c.at, c.now), c.waits) << c.at << " " << c.now;
}

// Every combination other than an employee with the setting leaves the window as it is.
TEST(StartMinimised, OnlyAnEmployeeWithTheSettingAndTheTrayOnlyWhereThereIsOne) {
    struct Case {
        bool employee, setting, tray;
        StartShow want;
    } cases[] = {
        {true, true, true, StartShow::ToTray},
        {true, true, false, StartShow::Minimised},
        {true, false, true, StartShow::AsItIs},
        {false, true, true, StartShow::AsItIs},  // the administrator, or a logon that fell back to Guest
        {false, false, false, StartShow::AsItIs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideStartShow(c.employee, c.setting, c.tray), c.want) << c.employee << c.setting << c.tray;
}

}  // namespace
