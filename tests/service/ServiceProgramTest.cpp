// ztsvcctl as the service manager sees it: the service program copied into a folder of its own beside a
// stand-in server, reporting on the test's own notify socket.
#include "ChildProcess.h"
#include "NotifyListener.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 10s;  // a guard against a hang, never the expected time

bool JournalRunning() {
    struct stat st;
    return stat("/run/systemd/journal/socket", &st) == 0;
}

std::map<std::string, std::string> ParseReport(const std::string &text) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto equals = line.find('=');
        values[equals == std::string::npos ? line : line.substr(0, equals)] =
            equals == std::string::npos ? "" : line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

class ServiceProgram : public ::testing::Test {
protected:
    TempFolder folder;
    NotifyListener notify{folder.file("notify")};
    std::unique_ptr<ChildProcess> service;

    void SetUp() override { CopyProgram(ZT_SVCCTL, folder.file("ztsvcctl")); }

    void installServer(const std::string &conf) {
        CopyProgram(ZT_FAKE_SERVER, folder.file("ztserver"));
        WriteFile(folder.file("ztserver.conf"), conf);
    }

    void startService(std::vector<std::string> environment = {}, std::vector<std::string> unset = {}) {
        if (environment.empty() && unset.empty()) environment = {notify.environment()};
        std::remove(folder.file("report").c_str());
        service = std::make_unique<ChildProcess>(ChildOptions{
            {folder.file("ztsvcctl")}, environment, unset, folder.file("output"), std::nullopt});
        ASSERT_TRUE(service->started());
    }

    NotifyReport nextReport() { return NextReport(notify, kPatience, folder.file("output")); }

    // The start reports, and the stand-in up and ready for signals.
    void expectStarted() {
        NotifyReport pending = nextReport();
        EXPECT_EQ(pending.field("STATUS"),
                  "state=START_PENDING type=16 controls=0 exit=0 specific=0 checkpoint=1 wait=3000");
        EXPECT_EQ(pending.field("EXTEND_TIMEOUT_USEC"), "3000000");
        NotifyReport running = nextReport();
        EXPECT_EQ(running.field("STATUS"),
                  "state=RUNNING type=16 controls=5 exit=0 specific=0 checkpoint=0 wait=0");
        EXPECT_EQ(running.field("READY"), "1");
        ASSERT_TRUE(WaitUntil(kPatience, [&] { return serverReport().count("ready") != 0; }));
    }

    std::map<std::string, std::string> serverReport() { return ParseReport(ReadFile(folder.file("report"))); }

    int serviceExitStatus() {
        std::optional<int> status = service->waitFor(kPatience);
        if (!status || !WIFEXITED(*status)) {
            ADD_FAILURE() << "the service did not end by itself";
            return -1;
        }
        return WEXITSTATUS(*status);
    }
};

TEST_F(ServiceProgram, StopAndShutdownRunThroughStopPendingToACleanStop) {
    // SIGQUIT asks the service to quit as SIGTERM does, rather than killing it away from its server.
    for (int control : {SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(control));
        installServer("on_term = exit 0\n");
        startService();
        expectStarted();
        service->signal(control);
        NotifyReport stopping = nextReport();
        EXPECT_EQ(stopping.field("STATUS"),
                  "state=STOP_PENDING type=16 controls=5 exit=0 specific=0 checkpoint=1 wait=5000");
        EXPECT_EQ(stopping.field("STOPPING"), "1");
        EXPECT_EQ(stopping.field("EXTEND_TIMEOUT_USEC"), "5000000");
        NotifyReport stopped = nextReport();
        EXPECT_EQ(stopped.field("STATUS"),
                  "state=STOPPED type=16 controls=0 exit=0 specific=0 checkpoint=0 wait=0");
        EXPECT_EQ(stopped.field("EXIT_STATUS"), "0");
        EXPECT_EQ(serviceExitStatus(), 0);
        // The quit request reached the server as its SIGTERM.
        EXPECT_TRUE(serverReport().count("term"));
    }
}

TEST_F(ServiceProgram, StartsTheServerFromItsOwnFolderWithACleanSlate) {
    installServer("on_term = exit 0\n");
    // What the service itself inherits must not reach the server: an open descriptor, an ignored and a
    // blocked signal.
    const int inherited = open("/dev/null", O_RDONLY);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    startService();
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGHUP, &previous, nullptr);
    close(inherited);

    expectStarted();
    std::map<std::string, std::string> started = serverReport();
    EXPECT_EQ(started["argc"], "2");
    EXPECT_EQ(started["argv0"], folder.file("ztserver"));
    EXPECT_EQ(started["argv1"], "ztserver.conf");
    EXPECT_EQ(started["cwd"], folder.path());
    // The standard three, and the one it tells on that the database serves.
    EXPECT_EQ(started["fds"], "0,1,2,3");
    EXPECT_EQ(started["ready_fd"], "3");
    EXPECT_EQ(started["sigblk"], "0000000000000000");
    // Signals 32 and 33 belong to the C library itself, which sets them up in every child it starts.
    EXPECT_EQ(std::stoull(started["sigign"], nullptr, 16) & ~0x180000000ull, 0u) << started["sigign"];
    EXPECT_EQ(started["notify"], "absent");
}

TEST_F(ServiceProgram, AServerThatEndsReportsItsFailureOrAClean0) {
    struct Case {
        const char *conf;
        bool stop;
        int code;
        const char *line;  // what the service tells of the server's end
    } cases[] = {
        {"on_start = exit 3\n", false, 3, "ztserver ended unexpectedly with exit status 3\n"},
        {"on_start = abort\n", false, 128 + SIGABRT, "ztserver ended unexpectedly with signal 6 (SIGABRT)\n"},
        {"on_start = exit 0\n", false, 0, ""},
        {"on_term = exit 1\n", true, 1, ""},
        {"on_term = default\n", true, 0, ""},  // ended by the quit request itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        installServer(c.conf);
        WriteFile(folder.file("output"), "");
        startService();
        expectStarted();
        if (c.stop) {
            service->signal(SIGTERM);
            EXPECT_EQ(nextReport().state(), "STOP_PENDING");
        }
        NotifyReport stopped = nextReport();
        EXPECT_EQ(stopped.state(), "STOPPED");
        EXPECT_EQ(stopped.record("exit"), 0);
        EXPECT_EQ(stopped.record("specific"), c.code);
        EXPECT_EQ(stopped.field("EXIT_STATUS"), std::to_string(c.code));
        EXPECT_EQ(serviceExitStatus(), c.code);
        if (!JournalRunning()) {
            EXPECT_EQ(ReadFile(folder.file("output")), c.line);
        }
    }
}

// systemctl start returns, and a workstation may connect, once the service is running: not before the
// server says that the database accepts connections.
TEST_F(ServiceProgram, RunningIsReportedOnlyOnceTheServerServes) {
    installServer("serving = after go\non_term = exit 0\n");
    startService();
    EXPECT_EQ(nextReport().state(), "START_PENDING");
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return serverReport().count("ready") != 0; }));
    EXPECT_FALSE(notify.next(0ms)) << "a report while the server does not serve yet";
    WriteFile(folder.file("go"), "");
    NotifyReport running = nextReport();
    EXPECT_EQ(running.field("STATUS"), "state=RUNNING type=16 controls=5 exit=0 specific=0 checkpoint=0 wait=0");
    EXPECT_EQ(running.field("READY"), "1");
    service->signal(SIGTERM);
    EXPECT_EQ(nextReport().state(), "STOP_PENDING");
    EXPECT_EQ(nextReport().state(), "STOPPED");
    EXPECT_EQ(serviceExitStatus(), 0);
}

// Whatever ends the server before it serves (a wrong port, a configuration it refuses) fails the start,
// never reported as a start that worked; a stop meanwhile (a first start runs initdb) reaches the server.
TEST_F(ServiceProgram, AServerThatEndsBeforeItServesIsAFailedStartAndAStopMeanwhileReachesIt) {
    struct Case {
        const char *conf;
        bool stop;
        int code;
        const char *line;  // what the service tells of the server's end
    } cases[] = {
        {"serving = never\non_start = exit 78\n", false, 78,
         "ztserver ended with exit status 78 before the database accepted connections\n"},
        {"serving = never\non_start = abort\n", false, 128 + SIGABRT,
         "ztserver ended with signal 6 (SIGABRT) before the database accepted connections\n"},
        {"serving = never\non_start = exit 0\n", false, 1,
         "ztserver ended with exit status 0 before the database accepted connections\n"},
        {"serving = after go\non_term = exit 0\n", true, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        installServer(c.conf);
        WriteFile(folder.file("output"), "");
        startService();
        EXPECT_EQ(nextReport().state(), "START_PENDING");
        if (c.stop) {
            ASSERT_TRUE(WaitUntil(kPatience, [&] { return serverReport().count("ready") != 0; }));
            service->signal(SIGTERM);
            NotifyReport stopping = nextReport();
            EXPECT_EQ(stopping.field("STATUS"),
                      "state=STOP_PENDING type=16 controls=0 exit=0 specific=0 checkpoint=1 wait=5000");
        }
        NotifyReport stopped = nextReport();
        EXPECT_EQ(stopped.state(), "STOPPED");
        EXPECT_EQ(stopped.field("READY"), "");
        EXPECT_EQ(stopped.record("exit"), 0);
        EXPECT_EQ(stopped.record("specific"), c.code);
        EXPECT_EQ(stopped.field("EXIT_STATUS"), std::to_string(c.code));
        EXPECT_EQ(serviceExitStatus(), c.code);
        if (c.stop) {
            EXPECT_TRUE(serverReport().count("term"));
        }
        if (!JournalRunning()) {
            EXPECT_EQ(ReadFile(folder.file("output")), c.line);
        }
    }
}

TEST_F(ServiceProgram, AnyOtherControlResendsTheRecordAdvancingOnlyAPendingCheckpoint) {
    installServer("on_term = ignore\n");
    startService();
    expectStarted();
    // A hang-up is one of those controls too: the service lives on with its server.
    for (int control : {SIGUSR1, SIGHUP}) {
        service->signal(control);
        NotifyReport running = nextReport();
        EXPECT_EQ(running.state(), "RUNNING") << strsignal(control);
        EXPECT_EQ(running.record("checkpoint"), 0);
    }

    service->signal(SIGTERM);
    EXPECT_EQ(nextReport().record("checkpoint"), 1);
    for (long checkpoint : {2, 3}) {
        service->signal(SIGUSR1);
        NotifyReport stopping = nextReport();
        EXPECT_EQ(stopping.state(), "STOP_PENDING");
        EXPECT_EQ(stopping.record("checkpoint"), checkpoint);
        EXPECT_EQ(stopping.record("wait"), 5000);
    }
    // A second stop request while stopping is just another control.
    service->signal(SIGTERM);
    EXPECT_EQ(nextReport().record("checkpoint"), 4);

    // The server that would not quit is killed: that is no clean stop.
    kill(std::stoi(serverReport()["pid"]), SIGKILL);
    NotifyReport stopped = nextReport();
    EXPECT_EQ(stopped.state(), "STOPPED");
    EXPECT_EQ(stopped.record("specific"), 128 + SIGKILL);
    EXPECT_EQ(serviceExitStatus(), 128 + SIGKILL);
}

TEST_F(ServiceProgram, AServiceThatIsKilledAsksItsServerToQuit) {
    installServer("on_term = exit 0\n");
    startService();
    expectStarted();
    service->signal(SIGKILL);
    EXPECT_TRUE(WaitUntil(kPatience, [&] { return serverReport().count("term") != 0; }))
        << "the server outlived its service";
}

TEST_F(ServiceProgram, AMissingServerIsLoggedAndReportedAsAFailedStop) {
    startService();
    NotifyReport pending = nextReport();
    EXPECT_EQ(pending.state(), "START_PENDING");
    NotifyReport stopped = nextReport();
    EXPECT_EQ(stopped.state(), "STOPPED");
    EXPECT_EQ(stopped.record("exit"), ENOENT);
    EXPECT_EQ(stopped.field("ERRNO"), std::to_string(ENOENT));
    EXPECT_EQ(stopped.field("EXIT_STATUS"), std::to_string(ENOENT));
    EXPECT_EQ(serviceExitStatus(), ENOENT);
    if (JournalRunning()) GTEST_SKIP() << "the error entry went to the journal";
    EXPECT_EQ(ReadFile(folder.file("output")), "CreateProcess() failed - No such file or directory\n");
}

TEST_F(ServiceProgram, WithoutAServiceManagerItLogsAndEndsWithoutStartingTheServer) {
    struct Case {
        std::vector<std::string> environment, unset;
        std::string line;
    } cases[] = {
        // Started by hand at a terminal: words, not a failed call.
        {{},
         {"NOTIFY_SOCKET"},
         "ztsvcctl runs as the systemd service ZentaryServer: it reports to systemd through the socket that "
         "systemd names in NOTIFY_SOCKET, and it was started without one.\n"
         "Start the service with\n    sudo systemctl start ZentaryServer\n"
         "or run the database server by hand with its configuration, as the user that owns the database "
         "(zentary for the installed service):\n    sudo -u zentary " +
             folder.file("ztserver") + " " + folder.file("ztserver.conf") + "\n"},
        {{"NOTIFY_SOCKET=" + folder.file("nobody-listens")}, {},
         "SetServiceStatus() failed - No such file or directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        installServer("on_term = exit 0\n");
        WriteFile(folder.file("output"), "");
        startService(c.environment, c.unset);
        EXPECT_NE(serviceExitStatus(), 0);
        EXPECT_FALSE(FileExists(folder.file("report")));
        EXPECT_FALSE(notify.next(0ms));
        // The words for a start by hand reach the terminal even where the journal takes the failed call.
        if (!JournalRunning() || !c.unset.empty()) {
            EXPECT_EQ(ReadFile(folder.file("output")), c.line);
        }
    }
}

// A build tree has no ztserver.conf beside ztsvcctl: the command offered by hand names the file to make.
TEST_F(ServiceProgram, StartedByHandWithoutAConfigurationItNamesTheFileToMake) {
    CopyProgram(ZT_FAKE_SERVER, folder.file("ztserver"));
    WriteFile(folder.file("output"), "");
    startService({}, {"NOTIFY_SOCKET"});
    EXPECT_NE(serviceExitStatus(), 0);
    const std::string output = ReadFile(folder.file("output"));
    EXPECT_NE(output.find("    sudo -u zentary " + folder.file("ztserver") + " " + folder.file("ztserver.conf") +
                          "\nThere is no " + folder.file("ztserver.conf") + " yet: make it first, from " +
                          "packaging/ztserver.conf of the sources"),
              std::string::npos)
        << output;
}

TEST_F(ServiceProgram, AnswersHelpWithItsUsageAndRefusesAnyOtherArgument) {
    installServer("on_term = exit 0\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--help"}, 0},
        {{"--bogus"}, 64},
        {{"ztserver.conf"}, 64},
        {{"--help", "--help"}, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> argv{folder.file("ztsvcctl")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        WriteFile(folder.file("output"), "");
        std::remove(folder.file("report").c_str());
        ChildProcess program({argv, {notify.environment()}, {}, folder.file("output"), std::nullopt});
        ASSERT_TRUE(program.started());
        std::optional<int> status = program.waitFor(kPatience);
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
        EXPECT_EQ(ReadFile(folder.file("output")).rfind("usage: ztsvcctl\n", 0), 0u) << ReadFile(folder.file("output"));
        EXPECT_FALSE(FileExists(folder.file("report"))) << "the server was started";
        EXPECT_FALSE(notify.next(0ms)) << "a report to the service manager";
    }
}

}  // namespace
