// Child programs' pipes and ends, as the server program meets them.
#include "process/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt::process;

namespace {

// Writing to a pipe whose read end is closed must give EPIPE rather than raise SIGPIPE, which
// would end the test process by default.
TEST(WriteAll, AReaderThatWentAwayIsAnErrorNotASignal) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    EXPECT_EQ(WriteAll(fds[1], "CREATE DATABASE zentary;\n"), EPIPE);
    close(fds[1]);
    // Nothing is left pending to strike later.
    sigset_t pending;
    // A blocked SIGPIPE would show here as pending, waiting to be delivered once unblocked.
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(WriteAll, WritesEverythingAReaderTakes) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const std::string text = "GRANT USAGE ON SCHEMA public TO zentary_users;\n";
    EXPECT_EQ(WriteAll(fds[1], text), 0);
    close(fds[1]);
    // One byte more than was written, so a read that returned extra bytes would show.
    std::string read(text.size() + 1, '\0');
    EXPECT_EQ(::read(fds[0], read.data(), read.size()), static_cast<ssize_t>(text.size()));
    close(fds[0]);
    EXPECT_EQ(read.substr(0, text.size()), text);
}

// The exit status sits in bits 8 and up, and a signal in the low 7 bits; the 0x80 core dump flag
// does not change the text.
TEST(WaitStatusText, NamesTheExitStatusOrTheSignal) {
    struct Case {
        int waitStatus;
        const char *text;
    } cases[] = {
        {0, "exit status 0"},
        {1 << 8, "exit status 1"},
        {SIGKILL, "signal 9 (SIGKILL)"},
        {SIGSEGV | 0x80, "signal 11 (SIGSEGV)"},  // with a core dump
    };
    for (const Case &c : cases) EXPECT_EQ(WaitStatusText(c.waitStatus), c.text) << c.waitStatus;
}

}  // namespace
