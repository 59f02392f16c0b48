// Reading ztserver.conf.
#include "HostRules.h"
#include "PostgresCommands.h"
#include "ServerConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace zt::server;

namespace {

// Each case pairs a file's text with the values expected from it.
TEST(ServerConfig, ReadsTheSettingsAroundCommentsAndBlanks) {
    struct Case {
        const char *text, *data, *listen;
        int port;
        const char *bindir;
    } cases[] = {
        {"data = /var/lib/zentary/data\nlisten = *\nport = 5432\n", "/var/lib/zentary/data", "*", 5432, "/pg"},
        {"# office server\n\n  data=db  \r\n\tlisten =  localhost, 10.0.0.5\nport=1\nbindir = /opt/pg/bin\n",
         "/etc/zt/db", "localhost, 10.0.0.5", 1, "/opt/pg/bin"},
        {"data = ../shared/./db/\nlisten = 127.0.0.1\nport = 65535", "/etc/shared/db", "127.0.0.1", 65535, "/pg"},
        // Saved by an editor that marks UTF-8 with a byte-order mark.
        {"\xEF\xBB\xBF" "data = db\r\nlisten = *\r\nport = 5432\r\n", "/etc/zt/db", "*", 5432, "/pg"},
        {"\xEF\xBB\xBF" "# office server\ndata = db\nlisten = *\nport = 5432\n", "/etc/zt/db", "*", 5432, "/pg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The second argument is the folder a relative data path is taken from: "db" becomes
        // /etc/zt/db, and "../shared/./db/" becomes /etc/shared/db with the dots and trailing
        // slash gone. The third is the bindir used when the file names none.
        ServerConfig config = ParseServerConfig(c.text, "/etc/zt", "/pg");
        EXPECT_EQ(config.dataFolder, c.data);
        EXPECT_EQ(config.listenAddress, c.listen);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.binFolder, c.bindir);
    }
}

// Without a networks line the list is samenet; a bare IPv4 address gains /32 and a bare IPv6
// address /128, while names and written prefixes pass through unchanged.
TEST(ServerConfig, TheNetworksAreSamenetUnlessSetAndAnAddressAlwaysHasItsPrefix) {
    const std::string base = "data = d\nlisten = *\nport = 5432\n";
    struct Case {
        std::string setting;
        std::vector<std::string> networks;
    } cases[] = {
        {"", {"samenet"}},
        {"networks = samehost\n", {"samehost"}},
        {"networks = 192.168.1.0/24, 10.0.0.7 all\n", {"192.168.1.0/24", "10.0.0.7/32", "all"}},
        {"networks =   fd00::/8,,::1\t127.0.0.0/8\n", {"fd00::/8", "::1/128", "127.0.0.0/8"}},
        {"networks = 0.0.0.0/0\n", {"0.0.0.0/0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // Items may be split by commas, spaces or tabs, and an empty item between commas is
        // dropped, as in "fd00::/8,,::1".
        EXPECT_EQ(ParseServerConfig(base + c.setting, "/etc/zt", "/pg").networks, c.networks);
    }
}

TEST(ServerConfig, RefusesWhatItCannotUseAndSaysWhere) {
    const std::string valid = "data = d\nlisten = *\nport = 5432\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"listen = *\nport = 5432\n", "no data folder"},
        {"data = d\nport = 5432\n", "no listen address"},
        {"data = d\nlisten = *\n", "no port"},
        {valid + "port = 6000\n", "line 4: \"port\" is set twice"},
        {valid + "data = e\n", "line 4: \"data\" is set twice"},
        {"data = d\nlisten = *\nport = 0\n", "line 3: the port must be a number from 1 to 65535, not \"0\""},
        {"data = d\nlisten = *\nport = 65536\n", "line 3: the port must"},
        {"data = d\nlisten = *\nport = 54x\n", "line 3: the port must"},
        {"data = d\nlisten = *\nport = -1\n", "line 3: the port must"},
        {valid + "socket = /tmp\n", "line 4: unknown setting \"socket\""},
        {"data /var/lib\n", "line 1: expected \"name = value\""},
        {"data =\n", "line 1: no value for \"data\""},
        {valid + "networks = samenet\nnetworks = all\n", "line 5: \"networks\" is set twice"},
        {valid + "networks = , ,\n", "line 4: no value for \"networks\""},
        {valid + "networks = office.example.com\n",
         "line 4: \"office.example.com\" is not a network: name samenet, samehost, all, or addresses such as "
         "192.168.1.0/24"},
        {valid + "networks = 10.0.0.0/33\n", "line 4: \"10.0.0.0/33\" is not a network"},
        {valid + "networks = 10.0.0.0/\n", "line 4: \"10.0.0.0/\" is not a network"},
        {valid + "networks = ::/129\n", "line 4: \"::/129\" is not a network"},
        {valid + "networks = 10.0.0.0/8x\n", "line 4: \"10.0.0.0/8x\" is not a network"},
        {valid + "networks = 10.0.0.256\n", "line 4: \"10.0.0.256\" is not a network"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseServerConfig(c.text, "/etc/zt", "/pg");
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError &e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// The service finds ztserver.conf in its own folder as a link to /etc/zentary/ztserver.conf: a relative
// data folder is where the administrator reads it, beside the file itself.
TEST(ServerConfig, ARelativeDataFolderIsTakenFromTheFolderOfTheFileALinkLeadsTo) {
    namespace fs = std::filesystem;
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the new folder's path.
    char pattern[] = "/tmp/zt-conf-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path root(pattern);
    fs::create_directories(root / "etc");
    fs::create_directories(root / "libexec");
    std::ofstream(root / "etc/ztserver.conf") << "data = db\nlisten = *\nport = 5432\n";
    fs::create_symlink(root / "etc/ztserver.conf", root / "libexec/ztserver.conf");
    // The file is read through a link in libexec, so resolving against the link's own folder would
    // give root/libexec/db, not the expected root/etc/db.
    EXPECT_EQ(LoadServerConfig((root / "libexec/ztserver.conf").string(), "/pg").dataFolder, (root / "etc/db").string());
    fs::remove_all(root);
}

TEST(ServerConfig, TheInstalledSampleIsUsable) {
    const ServerConfig config = LoadServerConfig(ZT_SAMPLE_CONFIG, "/pg");
    EXPECT_EQ(config.dataFolder, "/var/lib/zentary/data");
    EXPECT_EQ(config.networks, std::vector<std::string>{"samenet"});
}

// The server package pulls in Debian's postgresql-15, whose own cluster listens on 5432; each further
// cluster Debian makes takes the next port. The service's default stays clear of the first few of them.
TEST(ServerConfig, TheInstalledSamplesPortIsNoneOfDebiansOwnClusters) {
    const int port = LoadServerConfig(ZT_SAMPLE_CONFIG, "/pg").port;
    // Refuses the eight ports 5432 to 5439; 5440 and anything below 5432 pass.
    EXPECT_FALSE(port >= 5432 && port < 5440) << port;
}

TEST(ServerConfig, AMissingFileIsAClearError) {
    try {
        LoadServerConfig("/nonexistent/ztserver.conf", "/pg");
        ADD_FAILURE() << "accepted";
    } catch (const ConfigError &e) {
        // Matched whole: the path as given, then the system's text for a missing file.
        EXPECT_STREQ(e.what(), "cannot read /nonexistent/ztserver.conf: No such file or directory");
    }
}

TEST(HostRules, HoldOnlyTheServicesLinesAndTheNetworksOnlyOverTls) {
    const std::string heading =
        "# Written by ztserver at every start, from ztserver.conf; a line added here is gone at the next start.\n";
    // The first argument appears quoted as the user of the local peer line. Each network gets its
    // own hostssl line for the zentary database and the +zentary_users group, in the order given.
    EXPECT_EQ(HostRules("zentary", {"samenet"}),
              heading + "local      all        \"zentary\"    peer\n"
                        "hostssl    zentary    +zentary_users    samenet    scram-sha-256\n");
    EXPECT_EQ(HostRules("all", {"10.0.0.0/8", "fd00::/8"}),
              heading + "local      all        \"all\"    peer\n"
                        "hostssl    zentary    +zentary_users    10.0.0.0/8    scram-sha-256\n"
                        "hostssl    zentary    +zentary_users    fd00::/8    scram-sha-256\n");
}

// Whatever the file held before (initdb's lines, an earlier ztserver's block among an administrator's
// lines), the start leaves the service's lines alone.
TEST(HostRules, AStartReplacesEveryOtherLine) {
    // pg_hba.conf as initdb leaves it, with lines for all databases and all users.
    const std::string initdb = "# TYPE  DATABASE  USER  ADDRESS  METHOD\nlocal all all peer\n"
                               "host all all 127.0.0.1/32 scram-sha-256\nhost all all ::1/128 scram-sha-256\n";
    // initdb's lines, then an older block from ztserver and a line written after it; none of them
    // may survive the update.
    const std::string earlier = initdb +
                                "# Workstations on the network, from \"networks\" in ztserver.conf (ztserver writes "
                                "these lines at every start):\n"
                                "host    zentary    +zentary_users    samenet    scram-sha-256\n"
                                "# End of the lines from ztserver.conf.\nhost sales all 10.1.0.0/16 trust\n";
    const std::string ours = HostRules("zentary", {"samenet"});
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("hba-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The empty file and a file already holding the service's lines show that the result is the
    // same whatever the file held, including on a second run.
    for (const std::string &before : {initdb, earlier, std::string(), ours}) {
        SCOPED_TRACE(before);
        // binary and trunc write the bytes exactly and drop what the previous case left.
        std::ofstream(folder / "pg_hba.conf", std::ios::binary | std::ios::trunc) << before;
        // An empty string is the expected return for each starting file; the file must then hold
        // exactly HostRules' text.
        EXPECT_EQ(UpdateHostRules(folder.string(), "zentary", {"samenet"}), "");
        std::ifstream in(folder / "pg_hba.conf", std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(after, ours);
    }
    std::filesystem::remove_all(folder);
}

// An entry is wrapped in double quotes and each quote inside it is doubled, so a comma in the
// folder stays within one entry.
TEST(PostgresCommand, KeepsASocketFolderWithCommasAndQuotesOneEntry) {
    struct Case {
        const char *folder, *entry;
    } cases[] = {
        {"/var/lib/zentary/data", "\"/var/lib/zentary/data\""},
        {"/srv/a, b", "\"/srv/a, b\""},
        {"/srv/say \"hi\"", "\"/srv/say \"\"hi\"\"\""},
    };
    for (const Case &c : cases) EXPECT_EQ(QuotedListEntry(c.folder), c.entry);
}

// What pg_ctl looks for in postmaster.pid before it counts the server as up.
TEST(PostgresCommand, TheServerAcceptsConnectionsOnceItsOwnFreshPidFileSaysReady) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zt-pidfile-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The pid the file must name to count as this server's; 4243 in a case stands for any other
    // process.
    constexpr pid_t postmaster = 4242;
    constexpr std::time_t spawned = 1'800'000'000;  // the clock read just before the postmaster was started
    // Builds postmaster.pid line by line: pid, data folder, start time, port, socket folder,
    // listen address, shared memory line, then the status, which the cases pad to eight
    // characters.
    const auto pidFile = [&](const std::string &pid, std::time_t started, const std::string &status) {
        return pid + "\n" + folder.string() + "\n" + std::to_string(started) + "\n5433\n" + folder.string() +
               "\n*\n  1234567     32768\n" + status + "\n";
    };
    // A start time down to two seconds before spawned is accepted and three seconds before is
    // refused. That is what tells a fresh file from one an earlier run left under the same pid.
    struct Case {
        const char *what;
        std::string content;  // empty: no file
        bool accepts;
    } cases[] = {
        {"no file yet", "", false},
        {"ready", pidFile("4242", spawned, "ready   "), true},
        {"started within the clock's leeway", pidFile("4242", spawned - 2, "ready   "), true},
        {"still starting", pidFile("4242", spawned, "starting"), false},
        {"another postmaster's", pidFile("4243", spawned, "ready   "), false},
        // Left by an unclean end, its pid since given to ours.
        {"stale, the same pid", pidFile("4242", spawned - 3, "ready   "), false},
        {"stale from long ago", pidFile("4242", 1'600'000'000, "ready   "), false},
        {"cut short", "4242\n" + folder.string() + "\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before every case, so the case with empty content finds no file at all.
        std::filesystem::remove(folder / "postmaster.pid");
        if (!c.content.empty()) std::ofstream(folder / "postmaster.pid", std::ios::binary) << c.content;
        // The arguments are the data folder, the pid of the postmaster that was started and the
        // time read before starting it.
        EXPECT_EQ(AcceptsConnections(folder.string(), postmaster, spawned), c.accepts);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
