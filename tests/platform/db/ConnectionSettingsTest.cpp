// The database client configuration (protocol and server name) turned into a connection.

#include "db/Database.h"

#include <gtest/gtest.h>

using namespace zt::db;

// The cases cover a Single User name, which is read as SQLite with no host and port 0, and TCP/IP
// names of the form Zentary@ followed by an address. A bare host gets port 0, and a trailing :port
// is split off. Brackets around an IPv6 address are removed, with or without a port. An
// unbracketed "::1" is taken whole, since its colons cannot be told from a port. A socket folder
// may carry a port, and only the first at sign separates the prefix, so "a@b" stays the host.
TEST(ConnectionFromSettingsTest, NamesTheBackendHostAndPort) {
    struct Case {
        QString protocol, serverName;
        Backend backend;
        QString host;
        // Port 0 is expected whenever the server name gives no port.
        int port;
    };
    const Case cases[] = {
        {QStringLiteral("Single User"), QStringLiteral("Zentary"), Backend::Sqlite, QString(), 0},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@db.example.org"), Backend::Postgres, QStringLiteral("db.example.org"), 0},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@10.0.0.5:5433"), Backend::Postgres, QStringLiteral("10.0.0.5"), 5433},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@[::1]:6000"), Backend::Postgres, QStringLiteral("::1"), 6000},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@[fe80::1]"), Backend::Postgres, QStringLiteral("fe80::1"), 0},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@::1"), Backend::Postgres, QStringLiteral("::1"), 0},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@/run/postgresql:5432"), Backend::Postgres, QStringLiteral("/run/postgresql"), 5432},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@a@b"), Backend::Postgres, QStringLiteral("a@b"), 0},  // after the first at sign
    };
    // Every case runs through the same call, so one table row adds one connection shape.
    for (const Case &c : cases) {
        // The third argument is the SQLite file path, and only the Sqlite case expects it back
        // unchanged.
        const ConnectionParams p = ConnectionFromSettings(c.protocol, c.serverName, QStringLiteral("/data/z.db"));
        // The server name is streamed with each check so that a failure names the case that broke.
        EXPECT_EQ(p.backend, c.backend) << c.serverName.toStdString();
        EXPECT_EQ(p.host, c.host) << c.serverName.toStdString();
        EXPECT_EQ(p.port, c.port) << c.serverName.toStdString();
        if (c.backend == Backend::Sqlite) {
            EXPECT_EQ(p.sqlitePath, QStringLiteral("/data/z.db"));
        } else {
            // Each TCP/IP case expects the database name zentary, whatever host follows the at
            // sign.
            EXPECT_EQ(p.databaseName, QStringLiteral("zentary"));
        }
    }
}

// Every refusal is a DatabaseError that reports connectionLost and whose message contains the
// given part. Protocols are matched exactly, so "tcp/ip" is unknown, and a missing or blank
// address is rejected. A name without the Zentary@ prefix is quoted back with a suggestion built
// from the trimmed name. An empty name gets a default example, a port above 65535 is refused, and
// so is an unclosed bracket.
TEST(ConnectionFromSettingsTest, RefusesWhatCannotBeReached) {
    struct Case {
        QString protocol, serverName, messagePart;
    };
    const Case cases[] = {
        {QStringLiteral("NetBIOS"), QStringLiteral("Zentary"), QStringLiteral("NetBIOS protocol is not available")},
        {QStringLiteral("IPX/SPX"), QStringLiteral("Zentary@server"), QStringLiteral("IPX/SPX protocol is not available")},
        {QStringLiteral("tcp/ip"), QStringLiteral("Zentary@server"), QStringLiteral("not known")},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary"), QStringLiteral("no network address")},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@   "), QStringLiteral("no network address")},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary"), QStringLiteral("name is Zentary@ followed by")},
        {QStringLiteral("TCP/IP"), QStringLiteral(""), QStringLiteral("such as Zentary@192.168.1.5")},
        {QStringLiteral("TCP/IP"), QStringLiteral("192.168.1.5:5433"),
         QStringLiteral("\"192.168.1.5:5433\" is not of the form Zentary@ followed by the server's network address, "
                        "such as Zentary@192.168.1.5:5433.")},
        {QStringLiteral("TCP/IP"), QStringLiteral(" db.office.lan "), QStringLiteral("such as Zentary@db.office.lan.")},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@host:99999"), QStringLiteral("port")},
        {QStringLiteral("TCP/IP"), QStringLiteral("Zentary@[::1"), QStringLiteral("not valid")},
    };
    for (const Case &c : cases) {
        try {
            // No SQLite path is given because none of these cases gets past the server name.
            ConnectionFromSettings(c.protocol, c.serverName, QString());
            // This line is reached only when no exception was thrown, so a settings pair that
            // should be refused makes the case fail.
            ADD_FAILURE() << c.protocol.toStdString() << " " << c.serverName.toStdString();
        } catch (const DatabaseError &e) {
            // A refused setting is reported as a lost connection, not as some other database
            // error.
            EXPECT_TRUE(e.connectionLost());
            EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
        }
    }
}

// A host that begins with a slash is taken as a PostgreSQL socket folder. Since this folder does
// not exist, Open must fail.
TEST(ConnectionFromSettingsTest, AnUnreachableServerFailsWithAClearMessage) {
    TDatabase db;
    ConnectionParams p;
    p.backend = Backend::Postgres;
    // This folder does not exist, so no server can answer, whatever the port.
    p.host = QStringLiteral("/nonexistent-socket-folder");
    p.port = 1;
    try {
        db.Open(p);
        ADD_FAILURE() << "connected to nothing";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.connectionLost());
        // The message starts by naming the host it tried, so the user can see which server was
        // unreachable.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to the database server at /nonexistent-socket-folder")))
            << e.message().toStdString();
    }
    // After the failed Open the database must not claim to be connected, and a later
    // CheckConnection must also report failure.
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.CheckConnection());
}
