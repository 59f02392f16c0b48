/*
 * Tests the rules behind the status and return-time dialogs using plain values and no widgets.
 * They cover which steps the status dialog takes when it opens, which status OK stores and when
 * the return button is on. They also cover the ten-second countdown on a wrapping 32-bit
 * millisecond tick counter with its caption, and how the return dialog picks its start value, its
 * answer and an arrival date. Each test walks a table, so every row reads as a worked example.
 */
#include "status/StatusDialogRules.h"

#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

const TDateTime kFriday11 = EncodeDate(2026, 12, 11);  // Friday 11 December 2026

TEST(StatusDialogStart, OnlyInAndOutAppliedFirstAskTheReturnTimeAndOnlyInOpensItsTimePopup) {
    struct Case {
        bool applyFirst;
        const char *status;
        bool apply, ask, focusTime;
    } cases[] = {
        {true, "In", true, true, true},      // the In hot key
        {true, "Out", true, true, false},    // the Out hot key
        {true, "Home", true, false, false},  // closing the program
        {false, "Home", false, false, false},  // logoff: the status given is not used
        {false, "In", false, false, false},
        {true, "Lunch", true, false, false},
        {true, "Desk", true, false, false},
    };
    // Only In and Out applied first ask for a return time, and only In focuses its time popup;
    // with applyFirst false, nothing is applied or asked, whatever the status.
    for (const Case &c : cases) {
        const TStatusDialogStart s = StatusDialogStart(c.applyFirst, c.status);
        EXPECT_EQ(s.applyStatus, c.apply) << c.status << " " << c.applyFirst;
        EXPECT_EQ(s.askReturnTime, c.ask) << c.status << " " << c.applyFirst;
        EXPECT_EQ(s.focusReturnTime, c.focusTime) << c.status << " " << c.applyFirst;
    }
}

TEST(StatusDialogOk, StoresTheBoxStatusButNeverAnEmptyOne) {
    struct Case {
        const char *box, *record, *stored;
    } cases[] = {
        {"Home", "Desk", "Home"},
        {"", "Idle", "Idle"},  // no item selected: the record keeps its status
        {"", "New", "New"},
        {"Lunch", "Idle", "Lunch"},
    };
    // An empty box, meaning no item is selected, keeps the record's status instead of storing an
    // empty one.
    for (const Case &c : cases) EXPECT_EQ(StatusToStore(c.box, c.record), c.stored) << c.box << "/" << c.record;
}

TEST(StatusDialogOpen, TheReturnButtonIsOffOnlyAtTheDesk) {
    for (const char *status : {"In", "Home", "Lunch", "Break", "Out", "Idle", "New", ""})
        EXPECT_TRUE(ReturnButtonEnabledAtOpen(status)) << status;
    // Desk is the only status that opens with the return button off; even the empty status leaves
    // it on.
    EXPECT_FALSE(ReturnButtonEnabledAtOpen("Desk"));
}

TEST(StatusDialogCountdown, CountsTenWholeSecondsOnTheTickCounterAcrossItsWrap) {
    struct Case {
        std::uint32_t start, now;
        int left;
        unsigned nextMs;
    } cases[] = {
        {5000, 5000, 10, 1000},
        {5000, 5999, 10, 1},
        {5000, 6000, 9, 1000},
        {5000, 6400, 9, 600},
        {5000, 14999, 1, 1},
        {5000, 15000, 0, 1000},  // the tenth second confirms
        {5000, 90000, 0, 1000},  // a message loop that stalled still confirms
        {0xFFFFFC18u, 0x00000000u, 9, 1000},  // armed 1000 ms before the wrap, read at it: one second gone
        {0xFFFFFC18u, 0x000003E8u, 8, 1000},
        {0xFFFFFC18u, 0x00002328u, 0, 1000},
    };
    // The rows fit left = 10 minus whole seconds elapsed, floored at 0. For 6400 against 5000,
    // 1400 ms have passed, so 9 seconds are left and the next tick is 600 ms away; with 0 ms
    // elapsed the next tick is 1000, not 0. Elapsed is now minus start modulo 2^32: 0x3E8 minus
    // 0xFFFFFC18 is 2000 ms, leaving 8.
    for (const Case &c : cases) {
        EXPECT_EQ(CountdownLeft(c.start, c.now), c.left) << c.start << " " << c.now;
        // The next tick is checked only while seconds remain.
        if (c.left > 0) {
            EXPECT_EQ(CountdownNextTickMs(c.start, c.now), c.nextMs) << c.start << " " << c.now;
        }
    }
}

TEST(StatusDialogCountdown, TheCaptionShowsTheSecondsLeftWhileItRuns) {
    EXPECT_EQ(StatusDialogCaption(10), "Your Status (10)");
    EXPECT_EQ(StatusDialogCaption(1), "Your Status (1)");
    // At 0 the caption drops the count.
    EXPECT_EQ(StatusDialogCaption(0), "Your Status");
}

TEST(ReturnDialog, OpensOnTheCurrentValueOrOnTheNextFiveMinuteMarkForNoReturn) {
    // The time is 12:03:40, so the next five-minute mark is 12:05.
    const TDateTime now = kFriday11 + EncodeTime(12, 3, 40);
    struct Case {
        TDateTime current;
        bool noReturn;
        TDateTime shown;
    } cases[] = {
        {kNoReturnDate, true, kFriday11 + EncodeTime(12, 5)},
        {kFriday11 + EncodeTime(17, 0), false, kFriday11 + EncodeTime(17, 0)},
        {kNoReturnDate + 1.0 / 86400000.0, false, kNoReturnDate + 1.0 / 86400000.0},  // compared exactly
        {kFriday11 - 3, false, kFriday11 - 3},  // a past return time is offered as it is
    };
    // Only a value exactly equal to kNoReturnDate counts as no return; 1 ms past it, and a past
    // time, are offered as they are.
    for (const Case &c : cases) {
        const TReturnDialogStart s = ReturnDialogStart(c.current, now);
        EXPECT_EQ(s.noReturn, c.noReturn) << c.current;
        EXPECT_DOUBLE_EQ(s.shown, c.shown) << c.current;
    }
}

TEST(ReturnDialog, AnswersTheDateEditsDayWithTheTimeEditsTimeOrNoReturnAndCancelKeepsTheCurrent) {
    const TDateTime current = kFriday11 + EncodeTime(17, 0);
    const TDateTime date = kFriday11 + 3 + EncodeTime(23, 59);  // only the day counts
    const TDateTime time = kFriday11 - 10 + EncodeTime(8, 30);  // only the time of day counts
    struct Case {
        bool ok, noReturn;
        TDateTime result;
    } cases[] = {
        {true, false, kFriday11 + 3 + EncodeTime(8, 30)},
        {true, true, kNoReturnDate},
        {false, false, current},
        {false, true, current},
    };
    // OK without No return joins Monday's date (Friday plus 3) with 8:30 from the time edit; OK
    // with No return gives kNoReturnDate; Cancel gives the current value either way.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ReturnDialogResult(c.ok, c.noReturn, date, time, current), c.result) << c.ok << c.noReturn;
}

TEST(ReturnDialog, ArrivalTimeMovesTheDateUpToTheNextWorkDayButNeverBack) {
    const TDateTime monday = kFriday11 + 3;
    struct Case {
        TDateTime shown, result;
    } cases[] = {
        {kFriday11 + EncodeTime(17, 0), monday},
        {monday, monday},
        {monday + EncodeTime(9, 0), monday + EncodeTime(9, 0)},  // the same day: its time is set separately
        {monday + 3, monday + 3},
        {kNoReturnDate, monday},
    };
    // Friday 17:00 moves up to Monday 00:00, the given next work day, and kNoReturnDate also
    // becomes Monday; a value on or after Monday keeps both its date and its time.
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(ArrivalDate(c.shown, monday), c.result) << c.shown;
}

}  // namespace
