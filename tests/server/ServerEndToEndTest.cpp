// The real service and server: ztsvcctl starts ztserver, which brings PostgreSQL up on a free port in a
// throwaway folder. As root the database runs as the "postgres" user, since ztserver refuses root.
#include "ChildProcess.h"
#include "LoopbackRelay.h"
#include "NotifyListener.h"
#include "OfficeServerFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zt::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 60s;  // a guard against a hang (a first start runs initdb), never the expected time

class ServerEndToEnd : public OfficeServerFixture {
protected:
    // ztserver alone, as the service would start it.
    std::unique_ptr<ChildProcess> startServer() {
        auto server = std::make_unique<ChildProcess>(ChildOptions{
            {folder.file("ztserver"), folder.file("ztserver.conf")}, {}, {}, folder.file("output"), user});
        EXPECT_TRUE(server->started());
        return server;
    }

    // PostgreSQL's programs as shell scripts in fakepg/, for what the real ones do too fast to watch: initdb
    // notes each run in initdb.log and makes its folder, then waits for the file "go"; postgres takes
    // statements or serves until its fast shutdown.
    std::string fakePostgres() {
        const std::string bin = folder.file("fakepg");
        std::filesystem::create_directory(bin);
        WriteFile(bin + "/initdb", "#!/bin/sh\n"
                                   "top=$(dirname \"$0\")/..\n"
                                   "data=${1#--pgdata=}\n"
                                   "echo \"$data\" >> \"$top/initdb.log\"\n"
                                   "mkdir -p \"$data\" && echo 15 > \"$data/PG_VERSION\" || exit 1\n"
                                   "echo 'local all all peer' > \"$data/pg_hba.conf\"\n"
                                   ": > \"$data/postgresql.conf\"\n"
                                   "while [ ! -e \"$top/go\" ]; do sleep 0.02; done\n");
        WriteFile(bin + "/postgres", "#!/bin/sh\n"
                                     "if [ \"$1\" = --single ]; then cat > /dev/null; exit 0; fi\n"
                                     "trap 'exit 0' INT\n"
                                     // Told only once the fast shutdown is trapped: a test may ask for it then.
                                     ": > \"$(dirname \"$0\")/../serving.$$\"\n"
                                     "while :; do sleep 0.02; done\n");
        for (const char *program : {"/initdb", "/postgres"})
            std::filesystem::permissions(bin + program, std::filesystem::perms(0755));
        return bin;
    }

    pid_t postmasterPid() {
        const std::string pidFile = ReadFile(folder.file("data/postmaster.pid"));
        return pidFile.empty() ? -1 : std::stoi(pidFile);
    }

    void startService(const std::optional<std::string> &as) {
        service = std::make_unique<ChildProcess>(
            ChildOptions{{folder.file("ztsvcctl")}, {notify.environment()}, {}, folder.file("output"), as});
        ASSERT_TRUE(service->started());
    }

    NotifyReport nextReport(std::chrono::milliseconds timeout = kPatience) {
        return NextReport(notify, timeout, folder.file("output"));
    }

    void expectRunning() {
        EXPECT_EQ(nextReport().state(), "START_PENDING");
        EXPECT_EQ(nextReport().state(), "RUNNING");
    }

    // A client session: psql over the data folder's socket, as the user who owns the database.
    Psql psql(const std::string &sql) {
        return RunPsql(ZT_PG_BINDIR, folder.file("data"), port, sql, folder.file("psql.out"), user, kPatience);
    }

    // A workstation's login over the network from `source`, through a relay on the loopback addresses.
    Psql psqlFrom(const std::string &source, const std::string &login, const std::string &sql,
                  const std::string &options = "") {
        LoopbackRelay relay(source, port);
        EXPECT_NE(relay.port(), 0);
        // No client certificate: the default place is in $HOME, which may be root's, closed to the
        // database's user.
        return RunPsqlOn(ZT_PG_BINDIR,
                         "host=127.0.0.1 port=" + std::to_string(relay.port()) + " dbname=zentary user=" + login +
                             " password=secret sslcert=" + folder.file("none.crt") + " " + options,
                         sql, folder.file("psql.out"), user, kPatience);
    }

    void writeConfig(const std::string &more = "") {
        WriteFile(folder.file("ztserver.conf"),
                  "data = data\nlisten = 127.0.0.1\nport = " + std::to_string(port) + "\n" + more);
    }

    void waitUntilServing() {
        ASSERT_TRUE(WaitUntil(kPatience, [&] { return psql("SELECT 1").exitStatus == 0; }))
            << ReadFile(folder.file("output"));
    }

    static void expectExitStatus(ChildProcess &program, int expected) {
        std::optional<int> status = program.waitFor(kPatience);
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(WIFEXITED(*status)) << *status;
        EXPECT_EQ(WEXITSTATUS(*status), expected);
    }

    void stopAndExpectACleanEnd() {
        service->signal(SIGTERM);
        NotifyReport stopping = nextReport();
        ASSERT_EQ(stopping.state(), "STOP_PENDING");
        // Stopped within the wait hint the service gave.
        NotifyReport stopped = nextReport(std::chrono::milliseconds(stopping.record("wait")));
        EXPECT_EQ(stopped.state(), "STOPPED");
        EXPECT_EQ(stopped.record("exit"), 0);
        EXPECT_EQ(stopped.record("specific"), 0);
        std::optional<int> status = service->waitFor(kPatience);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_FALSE(FileExists(folder.file("data/postmaster.pid"))) << "PostgreSQL is still up";
    }
};

TEST_F(ServerEndToEnd, ARowWrittenBeforeAStopIsFoundAfterTheNextStart) {
    startService(user);
    expectRunning();
    waitUntilServing();
    // The unit's MemoryDenyWriteExecute leaves no room for JIT compilation.
    EXPECT_EQ(psql("SHOW jit").output, "off\n");
    Psql written = psql("CREATE TABLE board (name text); INSERT INTO board VALUES ('Ada Lovelace')");
    ASSERT_EQ(written.exitStatus, 0) << written.output;
    stopAndExpectACleanEnd();

    startService(user);
    expectRunning();
    waitUntilServing();
    Psql read = psql("SELECT name FROM board");
    EXPECT_EQ(read.exitStatus, 0);
    EXPECT_EQ(read.output, "Ada Lovelace\n");
    stopAndExpectACleanEnd();
}

// A workstation started right after the service reports running finds the database; a start that cannot
// serve on every address it was given (its port taken on one of them) fails, and is never reported as
// running.
TEST_F(ServerEndToEnd, TheServiceRunsOnceTheDatabaseAcceptsConnectionsAndAStartThatCannotServeFails) {
    struct Case {
        const char *listen, *taken;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        // PostgreSQL itself serves on the address it could take.
        {"127.0.0.1, 127.0.0.2", "127.0.0.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listen);
        WriteFile(folder.file("ztserver.conf"),
                  std::string("data = data\nlisten = ") + c.listen + "\nport = " + std::to_string(port) + "\n");
        const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ASSERT_EQ(inet_pton(AF_INET, c.taken, &address.sin_addr), 1);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(listen(taken, 1), 0);
        startService(user);
        EXPECT_EQ(nextReport().state(), "START_PENDING");
        NotifyReport stopped = nextReport();
        close(taken);
        EXPECT_EQ(stopped.state(), "STOPPED") << ReadFile(folder.file("output"));
        EXPECT_NE(stopped.record("specific"), 0);
        expectExitStatus(*service, static_cast<int>(stopped.record("specific")));
        EXPECT_NE(ReadFile(folder.file("output")).find("before the database accepted connections"), std::string::npos)
            << ReadFile(folder.file("output"));
        EXPECT_FALSE(FileExists(folder.file("data/postmaster.pid"))) << "PostgreSQL is still up";
    }
    writeConfig();
    startService(user);
    expectRunning();
    Psql served = psql("SELECT 1");
    EXPECT_EQ(served.exitStatus, 0) << served.output;
    stopAndExpectACleanEnd();
}

TEST_F(ServerEndToEnd, WorkstationLoginsComeInFromTheConfiguredNetworksAsSetAtEachStart) {
    struct Login {
        const char *source, *login;
        bool accepted;
    };
    struct Start {
        const char *networks;  // nullptr: the default
        std::vector<Login> logins;
    } starts[] = {
        // The loopback interface's network is 127.0.0.0/8. initdb's own lines, which would let any login in
        // from 127.0.0.1, are gone.
        {nullptr, {{"127.0.0.2", "ada", true}, {"127.0.0.2", "bob", false}, {"127.0.0.1", "bob", false}}},
        {"127.0.0.2/32", {{"127.0.0.2", "ada", true}, {"127.0.0.3", "ada", false}, {"127.0.0.1", "ada", false}}},
        {"127.0.0.3, 10.1.0.0/16", {{"127.0.0.2", "ada", false}, {"127.0.0.3", "ada", true}}},
        {"127.0.0.0/8", {{"127.0.0.2", "ada", true}, {"127.0.0.3", "ada", true}, {"127.0.0.3", "bob", false}}},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.networks ? start.networks : "default");
        writeConfig(start.networks ? std::string("networks = ") + start.networks + "\n" : "");
        // A cluster that an earlier ztserver left with initdb's lines is mended at its next start.
        const std::string hba = folder.file("data/pg_hba.conf");
        if (FileExists(hba)) WriteFile(hba, ReadFile(hba) + "host all all 127.0.0.1/32 scram-sha-256\n");
        std::unique_ptr<ChildProcess> server = startServer();
        waitUntilServing();
        // Ada's login is a member of the workstations' group, Bob's is not.
        psql("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ada') THEN "
             "CREATE ROLE ada LOGIN PASSWORD 'secret' IN ROLE zentary_users; "
             "CREATE ROLE bob LOGIN PASSWORD 'secret'; END IF; END $$");
        for (const Login &login : start.logins) {
            SCOPED_TRACE(std::string(login.login) + " from " + login.source);
            Psql session = psqlFrom(login.source, login.login, "SELECT inet_client_addr()");
            if (login.accepted) {
                EXPECT_EQ(session.exitStatus, 0) << session.output;
                EXPECT_EQ(session.output, std::string(login.source) + "\n");
            } else {
                EXPECT_NE(session.exitStatus, 0);
                EXPECT_NE(session.output.find(std::string("no pg_hba.conf entry for host \"") + login.source),
                          std::string::npos)
                    << session.output;
            }
        }
        server->signal(SIGTERM);
        expectExitStatus(*server, 0);
    }
}

TEST_F(ServerEndToEnd, WorkstationsTalkOverTlsAndCanCheckTheServersCertificate) {
    std::unique_ptr<ChildProcess> server = startServer();
    waitUntilServing();
    psql("CREATE ROLE ada LOGIN PASSWORD 'secret' IN ROLE zentary_users");
    const std::string isTls = "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()";
    // libpq's default (sslmode=prefer) encrypts with no change on the workstation.
    Psql plain = psqlFrom("127.0.0.2", "ada", isTls);
    EXPECT_EQ(plain.output, "t\n");
    // A workstation that asks for no encryption is not let in.
    Psql unencrypted = psqlFrom("127.0.0.2", "ada", isTls, "sslmode=disable");
    EXPECT_NE(unencrypted.exitStatus, 0);
    EXPECT_NE(unencrypted.output.find("no encryption"), std::string::npos) << unencrypted.output;

    // The workstation that holds a copy of the certificate checks the server's name against it.
    std::filesystem::copy_file(folder.file("data/server.crt"), folder.file("root.crt"));
    char host[256] = "";
    gethostname(host, sizeof host);
    const std::string checked = " hostaddr=127.0.0.1 sslmode=verify-full sslrootcert=" + folder.file("root.crt");
    Psql verified = psqlFrom("127.0.0.2", "ada", isTls, std::string("host=") + host + checked);
    EXPECT_EQ(verified.output, "t\n");
    Psql otherName = psqlFrom("127.0.0.2", "ada", isTls, "host=elsewhere.invalid" + checked);
    EXPECT_NE(otherName.exitStatus, 0);
    EXPECT_NE(otherName.output.find("does not match host name \"elsewhere.invalid\""), std::string::npos)
        << otherName.output;

    server->signal(SIGTERM);
    expectExitStatus(*server, 0);
}

// A running program whose parent is `parent` and whose name is `name`.
bool HasChild(pid_t parent, const std::string &name) {
    DIR *proc = opendir("/proc");
    bool found = false;
    while (dirent *entry = proc ? readdir(proc) : nullptr) {
        // /proc/<pid>/stat: "pid (name) state ppid ..."
        const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.substr(stat.find('(') + 1, close - stat.find('(') - 1) != name)
            continue;
        if (std::atoi(stat.c_str() + close + 4) == parent) found = true;
    }
    if (proc) closedir(proc);
    return found;
}

TEST_F(ServerEndToEnd, AWorkstationsNetworkSessionIsWatchedSoThatAVanishedOneEndsWithinAMinute) {
    std::unique_ptr<ChildProcess> server = startServer();
    waitUntilServing();
    psql("CREATE ROLE ada LOGIN PASSWORD 'secret' IN ROLE zentary_users");
    // Values as a network session sees them: over the local socket PostgreSQL shows 0 for each.
    Psql settings = psqlFrom("127.0.0.2", "ada",
                             "SELECT current_setting('tcp_keepalives_idle') || ' ' || current_setting('tcp_keepalives_interval')"
                             " || ' ' || current_setting('tcp_keepalives_count') || ' ' || current_setting('tcp_user_timeout')");
    EXPECT_EQ(settings.output, "10 5 3 25000\n");
    server->signal(SIGTERM);
    expectExitStatus(*server, 0);
}

TEST_F(ServerEndToEnd, AKilledServerTakesPostgreSQLWithItAndTheNextStartServes) {
    std::unique_ptr<ChildProcess> server = startServer();
    waitUntilServing();
    server->signal(SIGKILL);
    ASSERT_TRUE(server->waitFor(kPatience));
    EXPECT_TRUE(WaitUntil(kPatience, [&] { return !FileExists(folder.file("data/postmaster.pid")); }))
        << "PostgreSQL outlived ztserver";

    server = startServer();
    waitUntilServing();
    server->signal(SIGTERM);
    expectExitStatus(*server, 0);
}

TEST_F(ServerEndToEnd, APostmasterCrashIsExplainedInOneLineAndEndsTheServiceWithAFailure) {
    startService(user);
    expectRunning();
    waitUntilServing();
    ASSERT_GT(postmasterPid(), 0);
    kill(postmasterPid(), SIGKILL);
    NotifyReport stopped = nextReport();
    EXPECT_EQ(stopped.state(), "STOPPED");
    EXPECT_EQ(stopped.record("specific"), 128 + SIGKILL);
    EXPECT_NE(ReadFile(folder.file("output")).find("ztserver: PostgreSQL ended unexpectedly with signal 9 (SIGKILL)\n"),
              std::string::npos)
        << ReadFile(folder.file("output"));
}

TEST_F(ServerEndToEnd, AQuitRequestDuringInitdbEndsCleanlyAndTheNextStartBeginsAgain) {
    std::unique_ptr<ChildProcess> server = startServer();
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return HasChild(server->pid(), "initdb"); }))
        << ReadFile(folder.file("output"));
    server->signal(SIGTERM);
    expectExitStatus(*server, 0);
    EXPECT_FALSE(FileExists(folder.file("data")));

    server = startServer();
    waitUntilServing();
    server->signal(SIGTERM);
    expectExitStatus(*server, 0);
    EXPECT_FALSE(FileExists(folder.file("data.new")));
}

TEST_F(ServerEndToEnd, TwoFirstStartsAtOnceMakeOneCluster) {
    WriteFile(folder.file("ztserver.conf"), "data = data\nlisten = 127.0.0.1\nport = " + std::to_string(port) +
                                                "\nbindir = " + fakePostgres() + "\n");
    std::unique_ptr<ChildProcess> first = startServer();
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return !ReadFile(folder.file("initdb.log")).empty(); }));
    std::unique_ptr<ChildProcess> second = startServer();
    // The second waits for the first, or (the fault) makes a cluster of its own in the same place.
    EXPECT_TRUE(WaitUntil(kPatience, [&] {
        return ReadFile(folder.file("output")).find("waiting") != std::string::npos ||
               ReadFile(folder.file("initdb.log")).find('\n') != ReadFile(folder.file("initdb.log")).rfind('\n');
    }));
    WriteFile(folder.file("go"), "");
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return FileExists(folder.file("data/PG_VERSION")); }));
    EXPECT_EQ(ReadFile(folder.file("initdb.log")), folder.file("data.new") + "\n");
    // The second, past its wait, finds the cluster and serves it too (the fake allows two servers).
    EXPECT_TRUE(WaitUntil(kPatience, [&] {
        int serving = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder.file("")))
            serving += entry.path().filename().string().starts_with("serving.");
        return serving == 2;
    }));
    for (ChildProcess *server : {first.get(), second.get()}) {
        EXPECT_TRUE(HasChild(server->pid(), "postgres"));
        server->signal(SIGTERM);
        expectExitStatus(*server, 0);
    }
    EXPECT_FALSE(FileExists(folder.file("data.new")));
    EXPECT_NE(ReadFile(folder.file("output")).find("another ztserver is preparing the data folder " + folder.file("data")),
              std::string::npos)
        << ReadFile(folder.file("output"));
}

TEST_F(ServerEndToEnd, AFailedFirstStartNamesTheConfiguredFolder) {
    // A folder the database's user cannot write in.
    const std::string locked = folder.file("locked");
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    WriteFile(folder.file("ztserver.conf"),
              "data = locked/data\nlisten = 127.0.0.1\nport = " + std::to_string(port) + "\n");
    std::unique_ptr<ChildProcess> server = startServer();
    std::optional<int> status = server->waitFor(kPatience);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(ReadFile(folder.file("output"))
                  .find("ztserver: cannot prepare the data folder " + locked + "/data (\"data\" in " +
                        folder.file("ztserver.conf") + ")\n"),
              std::string::npos)
        << ReadFile(folder.file("output"));
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
}

// The unit's RestartPreventExitStatus counts on these two: no restart mends them.
TEST_F(ServerEndToEnd, ExitsWith64ForAWrongCommandLineAnd78ForASetupItCannotUse) {
    const std::string conf = folder.file("ztserver.conf");
    std::filesystem::create_directory(folder.file("notes"));
    WriteFile(folder.file("notes/notes.txt"), "keep me");
    WriteFile(folder.file("broken.conf"), "data = data\nport = 5432\n");
    WriteFile(folder.file("notes.conf"), "data = notes\nlisten = 127.0.0.1\nport = 5432\n");
    WriteFile(folder.file("file.conf"), "data = notes/notes.txt\nlisten = 127.0.0.1\nport = 5432\n");
    const std::string usage = "usage: ztserver <configuration file>\n";
    struct Case {
        std::vector<std::string> arguments;
        bool asRoot;
        int status;
        std::string message;
    } cases[] = {
        {{}, false, 64, "usage: ztserver <configuration file>"},
        {{conf, conf}, false, 64, "usage: ztserver <configuration file>"},
        {{folder.file("missing.conf")}, false, 78, "cannot read " + folder.file("missing.conf")},
        {{folder.file("broken.conf")}, false, 78, "no listen address"},
        {{folder.file("notes.conf")}, false, 78, "holds files but no database cluster"},
        {{conf}, true, 78, "refusing to run the database as root"},
        {{"--help"}, false, 0, usage},
        {{"--help"}, true, 0, usage},
        {{"--bogus"}, false, 64, usage},
        {{"-h"}, false, 64, usage},
        {{folder.file("file.conf")}, false, 78,
         "the data folder " + folder.file("notes/notes.txt") + " is not a folder; name a folder, or a new one " +
             "(\"data\" in " + folder.file("file.conf") + ")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        if (c.asRoot && geteuid() != 0) continue;
        std::vector<std::string> argv{folder.file("ztserver")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        WriteFile(folder.file("output"), "");
        ChildProcess server({argv, {}, {}, folder.file("output"), c.asRoot ? std::nullopt : user});
        expectExitStatus(server, c.status);
        EXPECT_NE(ReadFile(folder.file("output")).find(c.message), std::string::npos) << ReadFile(folder.file("output"));
    }
    EXPECT_FALSE(FileExists(folder.file("data")));
    EXPECT_FALSE(FileExists(folder.file("notes/notes.txt.new"))) << "a cluster made beside a file";
    EXPECT_EQ(ReadFile(folder.file("notes/notes.txt")), "keep me");
}

// A cluster handed to another owner (chown -R root) is not a folder without a cluster: the way out is to
// give it back, not to name a new folder, which would start an empty office.
TEST_F(ServerEndToEnd, ADataFolderTheServicesUserCannotReadIsToldWithTheOwnerAndModeItNeeds) {
    if (geteuid() != 0 || !user) GTEST_SKIP() << "needs root, to hand the folder to another owner";
    const std::string data = folder.file("data");
    std::filesystem::create_directory(data);
    WriteFile(data + "/PG_VERSION", "15\n");
    ASSERT_EQ(chown(data.c_str(), 0, 0), 0);
    std::filesystem::permissions(data, std::filesystem::perms(0700));
    std::unique_ptr<ChildProcess> server = startServer();
    expectExitStatus(*server, 78);
    const std::string output = ReadFile(folder.file("output"));
    EXPECT_NE(output.find("the data folder " + data + " cannot be read by the user " + *user +
                          " that ztserver runs as: it belongs to root with mode 0700, and PostgreSQL needs it to " +
                          "belong to " + *user + " with mode 0700"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("holds files but no database cluster"), std::string::npos) << output;
    EXPECT_FALSE(FileExists(data + ".new"));
}

TEST_F(ServerEndToEnd, StartedAsRootTheServerRefusesAndTheServiceReportsAFailure) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    startService(std::nullopt);
    EXPECT_EQ(nextReport().state(), "START_PENDING");
    NotifyReport stopped = nextReport();
    EXPECT_EQ(stopped.state(), "STOPPED");
    EXPECT_NE(stopped.record("specific"), 0);
    EXPECT_NE(ReadFile(folder.file("output")).find("refusing to run the database as root"), std::string::npos);
    EXPECT_FALSE(FileExists(folder.file("data")));
}

TEST_F(ServerEndToEnd, ADataFolderWithOtherFilesIsLeftAsItIs) {
    const std::string data = folder.file("data");
    std::filesystem::create_directory(data);
    WriteFile(data + "/notes.txt", "keep me");
    ChildProcess server({{folder.file("ztserver"), folder.file("ztserver.conf")}, {}, {}, folder.file("output"), user});
    std::optional<int> status = server.waitFor(kPatience);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
    EXPECT_NE(ReadFile(folder.file("output")).find("holds files but no database cluster"), std::string::npos)
        << ReadFile(folder.file("output"));
    EXPECT_EQ(ReadFile(data + "/notes.txt"), "keep me");
    EXPECT_FALSE(FileExists(data + ".new"));
}

}  // namespace
