// The activity library's contract, under Xvfb with pointer input from xdotool, through the loader the
// client uses.
#include "activity/ActivityLibrary.h"
#include "ui/Timers.h"

#include "TestEnvironment.h"
#include "TickCount.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using zt::activity::TActivityLibrary;
using zt::testing::ScopedEnvironmentVariable;
using zt::testing::MovePointer;
using zt::ui::GetTickCount;

namespace {

class IdleSens : public ::testing::Test {
protected:
    void SetUp() override {
        // A second before the counter's wrap, so that every comparison here meets it.
        zt::testing::RunTickCountFrom(0xFFFFFFFFu - 999);
        library.OnActivity = [this] {
            ++notices;
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        };
        ASSERT_TRUE(library.Load());
    }
    void TearDown() override { zt::ui::SetTickCountForTesting(nullptr); }

    // Runs the message loop until the tick counter has passed the time.
    static void runUntilAfter(std::uint32_t tick) {
        while (std::int32_t(GetTickCount() - tick) <= 0) QTest::qWait(20);
    }
    // Runs the message loop long enough for a notice the library wrongly sent to have arrived.
    static void settle() { QTest::qWait(300); }
    bool noticeArrives() { return QTest::qWaitFor([&] { return notices > 0; }); }

    TActivityLibrary library;
    int notices = 0;
};

TEST_F(IdleSens, InputAfterTheSetTimeGivesANoticeAndInputBeforeItNone) {
    const std::uint32_t set = GetTickCount() + 500;
    library.SetStatus(false, set);
    ASSERT_TRUE(MovePointer());
    runUntilAfter(set);
    settle();
    EXPECT_EQ(notices, 0) << "input before the set time";

    ASSERT_TRUE(MovePointer());
    EXPECT_TRUE(noticeArrives());

    // Input at the desk that was already after the set time when the status was set counts too.
    library.SetStatus(true, 0);
    settle();
    notices = 0;
    const std::uint32_t before = GetTickCount();
    QTest::qWait(20);
    ASSERT_TRUE(MovePointer());
    settle();
    ASSERT_EQ(notices, 0);
    library.SetStatus(false, before);
    EXPECT_TRUE(noticeArrives());
}

TEST_F(IdleSens, AtTheDeskNoInputGivesANotice) {
    library.SetStatus(true, 0);
    ASSERT_TRUE(MovePointer());
    settle();
    EXPECT_EQ(notices, 0);

    library.SetStatus(false, GetTickCount());
    ASSERT_TRUE(MovePointer());
    EXPECT_TRUE(noticeArrives()) << "away again";
}

TEST_F(IdleSens, NoNoticeArrivesAfterUnSetHooksAndWatchingStartsAgainAtTheNextLoad) {
    library.SetStatus(false, GetTickCount());
    library.Unload();
    ASSERT_TRUE(MovePointer());
    settle();
    EXPECT_EQ(notices, 0);

    ASSERT_TRUE(library.Load());
    library.SetStatus(false, GetTickCount());
    ASSERT_TRUE(MovePointer());
    EXPECT_TRUE(noticeArrives());
}

TEST_F(IdleSens, GetLastTimeFollowsTheInputOnTheClientsTickClock) {
    library.SetStatus(true, 0);
    QTest::qWait(30);
    const std::uint32_t beforeInput = GetTickCount();
    EXPECT_LT(std::int32_t(library.GetLastTime() - beforeInput), 0) << "no input yet";
    ASSERT_TRUE(MovePointer());
    const std::uint32_t last = library.GetLastTime();
    const std::uint32_t afterInput = GetTickCount();
    // The server's idle time and our clock are read apart, by a few milliseconds on a busy machine: far
    // less than the wait below, which a last time that followed the clock would show in full.
    constexpr std::int32_t kSkew = 25;
    EXPECT_GE(std::int32_t(last - beforeInput), -kSkew);
    EXPECT_GE(std::int32_t(afterInput - last), -kSkew);

    QTest::qWait(300);
    EXPECT_LE(std::abs(std::int32_t(library.GetLastTime() - last)), kSkew) << "no input meanwhile";
}

TEST(IdleSensSession, AWaylandSessionOrNoX11DisplayIsReportedInOneLineAndNothingIsLoaded) {
    struct Case {
        const char *variable;
        const char *value;
        const char *line;
    };
    const Case cases[] = {
        {"WAYLAND_DISPLAY", "wayland-0",
         "zentary: the activity library is unavailable: this is a Wayland session (WAYLAND_DISPLAY is set), where "
         "X11 idle time sees only input to X11 windows\n"},
        {"XDG_SESSION_TYPE", "wayland",
         "zentary: the activity library is unavailable: this is a Wayland session (XDG_SESSION_TYPE is wayland), "
         "where X11 idle time sees only input to X11 windows\n"},
        {"DISPLAY", nullptr, "zentary: the activity library is unavailable: there is no X11 display (DISPLAY is not set)\n"},
        {"DISPLAY", ":999", "zentary: the activity library is unavailable: cannot open the X11 display :999\n"},
    };
    ScopedEnvironmentVariable noWayland("WAYLAND_DISPLAY", nullptr), noSessionType("XDG_SESSION_TYPE", nullptr);
    for (const Case &c : cases) {
        ScopedEnvironmentVariable env(c.variable, c.value);
        TActivityLibrary library;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(library.Load());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_FALSE(library.Loaded());
    }
}

}  // namespace
