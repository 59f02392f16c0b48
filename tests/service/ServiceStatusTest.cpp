// The status record's reports, the service's exit status and where it finds its server.
#include "ServiceFolder.h"
#include "ServiceStatus.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace zt::service;

namespace {

// Builds a wait status as Linux encodes a normal exit, the code in bits 8 to 15 and a zero low
// byte: exitedWith(3) is 0x300, which WIFEXITED accepts and WEXITSTATUS reads back as 3.
int exitedWith(int code) {
    return (code & 0xff) << 8;
}
// A death by signal without a core dump is the bare signal number in the low seven bits, so
// killedBy(SIGKILL) is 9.
int killedBy(int signal) {
    return signal;
}

// Each state puts its own lines before STATUS: the wait in milliseconds becomes
// EXTEND_TIMEOUT_USEC in microseconds (3000 to 3000000), RUNNING adds READY=1, STOP_PENDING adds
// STOPPING=1, and STOPPED adds EXIT_STATUS, preceded by ERRNO only when the exit field is nonzero.
TEST(NotifyMessage, TellsEachStateAndCarriesTheWholeRecord) {
    struct Case {
        ServiceStatus status;
        const char *message;
    } cases[] = {
        {{16, ServiceState::StartPending, 0, 0, 0, 1, 3000},
         "EXTEND_TIMEOUT_USEC=3000000\n"
         "STATUS=state=START_PENDING type=16 controls=0 exit=0 specific=0 checkpoint=1 wait=3000"},
        {{16, ServiceState::Running, 5, 0, 0, 0, 0},
         "READY=1\nSTATUS=state=RUNNING type=16 controls=5 exit=0 specific=0 checkpoint=0 wait=0"},
        {{16, ServiceState::StopPending, 5, 0, 0, 2, 5000},
         "STOPPING=1\nEXTEND_TIMEOUT_USEC=5000000\n"
         "STATUS=state=STOP_PENDING type=16 controls=5 exit=0 specific=0 checkpoint=2 wait=5000"},
        {{16, ServiceState::Stopped, 0, 0, 0, 0, 0},
         "EXIT_STATUS=0\nSTATUS=state=STOPPED type=16 controls=0 exit=0 specific=0 checkpoint=0 wait=0"},
        {{16, ServiceState::Stopped, 0, 2, 0, 0, 0},
         "ERRNO=2\nEXIT_STATUS=2\nSTATUS=state=STOPPED type=16 controls=0 exit=2 specific=0 checkpoint=0 wait=0"},
        {{16, ServiceState::Stopped, 0, 0, 137, 0, 0},
         "EXIT_STATUS=137\nSTATUS=state=STOPPED type=16 controls=0 exit=0 specific=137 checkpoint=0 wait=0"},
    };
    for (const Case &c : cases) EXPECT_EQ(NotifyMessage(c.status), c.message);
}

// The exit field wins over specific ({2, 3} gives 2), and anything above 255 becomes 255, since an
// 8-bit exit status would turn 256 or 512 into 0.
TEST(ServiceExitStatus, IsTheFailedCallThenTheServerAndNeverWrapsToSuccess) {
    struct Case {
        std::uint32_t win32, specific;
        int exitStatus;
    } cases[] = {
        {0, 0, 0}, {2, 0, 2}, {0, 3, 3}, {2, 3, 2}, {256, 0, 255}, {0, 512, 255},
    };
    for (const Case &c : cases) {
        ServiceStatus s{16, ServiceState::Stopped, 0, c.win32, c.specific, 0, 0};
        EXPECT_EQ(ServiceExitStatus(s), c.exitStatus) << c.win32 << " " << c.specific;
    }
}

// A SIGTERM death counts as clean only when a stop was asked for; otherwise it is 128 + 15 = 143,
// and SIGKILL stays 137 even after a request.
TEST(ServerExitCode, OnlyACleanEndIsSuccess) {
    struct Case {
        int waitStatus;
        bool stopRequested;
        std::uint32_t code;
    } cases[] = {
        {exitedWith(0), true, 0},          {exitedWith(0), false, 0},
        {exitedWith(1), true, 1},          {exitedWith(3), false, 3},
        {killedBy(SIGTERM), true, 0},      {killedBy(SIGTERM), false, 128 + SIGTERM},
        {killedBy(SIGKILL), true, 137},    {killedBy(SIGSEGV), false, 128 + SIGSEGV},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerExitCode(c.waitStatus, c.stopRequested), c.code) << c.waitStatus << " " << c.stopRequested;
}

// The folder drops the last path component, keeping "/" for a program at the root and giving ""
// for a bare name; the server path then adds no slash after "/" or after an empty folder.
TEST(ServiceFolder, IsTheProgramsFolderAndTheServerLiesInIt) {
    struct Case {
        const char *program, *folder, *server;
    } cases[] = {
        {"/usr/libexec/zentary/ztsvcctl", "/usr/libexec/zentary", "/usr/libexec/zentary/ztserver"},
        {"/ztsvcctl", "/", "/ztserver"},
        {"/a b/ztsvcctl", "/a b", "/a b/ztserver"},
        {"ztsvcctl", "", "ztserver"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ServiceFolder(c.program), c.folder) << c.program;
        EXPECT_EQ(ServerProgramPath(ServiceFolder(c.program)), c.server) << c.program;
    }
}

}  // namespace
