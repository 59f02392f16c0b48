/*
 * Tests for window timers, posted timer messages, the tick counter and the beep; every callback
 * runs on the Qt event loop, so each check first waits or processes events before it looks at what
 * fired.
 */
#include "ui/Timers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <vector>

using namespace zt::ui;

namespace {

TEST(Timers, AWindowTimerFiresOnceAfterItsIntervalAndKillingOrReArmingIt) {
    QObject window;
    TWindowTimers timers(&window);
    std::vector<unsigned> fired;
    std::vector<qint64> at;
    QElapsedTimer clock;
    clock.start();
    timers.OnTimer = [&](unsigned id) {
        fired.push_back(id);
        at.push_back(clock.elapsed());
    };
    EXPECT_EQ(timers.SetTimer(1, 40), 1u);
    EXPECT_EQ(timers.SetTimer(2, 10), 2u);
    EXPECT_EQ(timers.SetTimer(3, 10), 3u);
    EXPECT_TRUE(timers.KillTimer(3));
    EXPECT_FALSE(timers.KillTimer(3));
    EXPECT_EQ(timers.SetTimer(0, 10), 0u) << "id 0 is refused";
    QTest::qWait(20);
    // Re-armed at about 20 ms for 60 ms, id 1 now fires near 80 ms; had the first 40 ms arming
    // survived, it would fire at about 40 and fail the check on at[1].
    EXPECT_EQ(timers.SetTimer(1, 60), 1u) << "re-arming starts it anew";
    QTest::qWait(200);
    ASSERT_EQ(fired, (std::vector<unsigned>{2, 1}));
    EXPECT_GE(at[1], 80) << "the first arming of id 1 did not fire";
    EXPECT_FALSE(timers.Armed(1));
}

TEST(Timers, APostedTimerMessageArrivesAtTheNextPassNotAtOnce) {
    QObject window;
    TWindowTimers timers(&window);
    std::vector<unsigned> fired;
    timers.OnTimer = [&](unsigned id) { fired.push_back(id); };
    timers.PostTimer(7);
    EXPECT_TRUE(fired.empty());
    // PostTimer only queues; the callback runs when processEvents dispatches it.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, std::vector<unsigned>{7});
}

TEST(Timers, TheTickCounterAndTheBeep) {
    const std::uint32_t first = GetTickCount();
    QTest::qWait(25);
    const std::uint32_t passed = GetTickCount() - first;  // modulo 2^32, as every caller takes it
    EXPECT_GE(passed, 20u);
    EXPECT_LT(passed, 5000u);

    // A fixed reading 16 below 2^32 replaces the clock; passing nullptr brings the real clock
    // back.
    SetTickCountForTesting([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    SetTickCountForTesting(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);

    BeepRecorder beeps;
    MessageBeep();
    MessageBeep();
    EXPECT_EQ(beeps.count(), 2);
}

}  // namespace
