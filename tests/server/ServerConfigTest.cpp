// Reading ztserver.conf.
#include "PostgresCommands.h"
#include "ServerConfig.h"

#include <gtest/gtest.h>

using namespace zt::server;

namespace {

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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ServerConfig config = ParseServerConfig(c.text, "/etc/zt", "/pg");
        EXPECT_EQ(config.dataFolder, c.data);
        EXPECT_EQ(config.listenAddress, c.listen);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.binFolder, c.bindir);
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

TEST(ServerConfig, AMissingFileIsAClearError) {
    try {
        LoadServerConfig("/nonexistent/ztserver.conf", "/pg");
        ADD_FAILURE() << "accepted";
    } catch (const ConfigError &e) {
        EXPECT_STREQ(e.what(), "cannot read /nonexistent/ztserver.conf: No such file or directory");
    }
}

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

}  // namespace
