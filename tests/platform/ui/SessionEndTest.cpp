// The end of the session as the program sees it: SIGTERM and SIGHUP arrive as one event on the message loop,
// and programs started meanwhile keep the signals' default actions.
#include "ui/SessionEnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

TEST(SessionEnd, TermAndHangUpSignalsBecomeOneEventEachOnTheLoop) {
    zt::ui::TSessionEnd watcher(nullptr);
    int ends = 0;
    watcher.OnEnd = [&] {
        ++ends;
        return true;
    };
    for (int signal : {SIGTERM, SIGHUP}) {
        const int before = ends;
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(ends, before) << "the handler itself runs nothing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return ends == before + 1; })) << signal;
    }
}

TEST(SessionEnd, ARequestWhileTheFirstIsStillAskingIsTheSameRequest) {
    zt::ui::TSessionEnd watcher(nullptr);
    int ends = 0;
    watcher.OnEnd = [&] {
        ++ends;
        // As the close query's questions do: a nested loop, in which a second signal arrives.
        ::raise(SIGTERM);
        QTest::qWait(50);
        return true;
    };
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(ends, 1);
}

TEST(SessionEnd, AProgramStartedMeanwhileStillEndsAtSigterm) {
    zt::ui::TSessionEnd watcher(nullptr);
    watcher.OnEnd = [] { return true; };
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "killed by the signal, not blocking it";
}

}  // namespace
