#pragma once
// TDatabase: one connection to the office database (the session of the table components).
//
//   "Single User"  an SQLite file; the file is held by one program at a time, and record locks are kept
//                  inside this process (two TDatabase objects of one program on one file share them).
//   "TCP/IP"       PostgreSQL at the address after "Zentary@" (host or socket folder, optional ":port"),
//                  database "zentary", credentials by libpq's usual means (user name, ~/.pgpass, service
//                  file). Record locks are session advisory locks, so they end with the connection.
//   "NetBIOS", "IPX/SPX" do not exist here: connecting with them fails with a clear message.
//
// Every statement binds its values as parameters. Each table carries a hidden row id ("zt_row_id"), the
// row's identity for locks, refreshes and updates. Date-times are stored in the backend's own form, exact to
// the millisecond and in time order: PostgreSQL's timestamp(3) without time zone, and ISO text
// "YYYY-MM-DD HH:MM:SS.SSS" in SQLite, where text another program stored in the other forms SQLite's date
// functions take (a "T", no seconds, a zone "Z" or "+hh:mm") reads and orders as those functions take it. A
// null date-time, and one that another program stored outside the years 1 to 9999 or that is no date at
// all, reads, orders and compares as the no-return date.
//
// Usage:
//   TDatabase db;
//   db.Open(ConnectionFromSettings(protocol, serverName, singleUserPath));   // throws DatabaseError
//   db.EnsureTable(def, {firstRow});                                          // creates when missing
//   TTable t(&db); t.SetTableName("employee"); ...

#include "db/DatabaseError.h"
#include "db/FieldType.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zt::db {

enum class Backend { Sqlite, Postgres };

struct ConnectionParams {
    Backend backend = Backend::Sqlite;
    QString sqlitePath;                        // Sqlite: the database file (its folder is created)
    QString host;                              // Postgres: host name, address or socket folder; empty = libpq default
    int port = 0;                              // Postgres: 0 = libpq default
    QString databaseName = QStringLiteral("zentary");
};

// The connection that the database client configuration names. Throws DatabaseError for "NetBIOS",
// "IPX/SPX", any other protocol, and a "TCP/IP" server name without an address.
ConnectionParams ConnectionFromSettings(const QString &protocol, const QString &serverName,
                                        const QString &singleUserPath);

// What a connection has asked of its server. A round trip is one exchange with the server: on PostgreSQL
// a statement with bound values costs three (the driver prepares it, runs it and releases it), one without
// values or a statement prepared once and run again costs one; on SQLite each statement counts one.
struct ServerTraffic {
    std::uint64_t roundTrips = 0;
    std::uint64_t rowsRead = 0;  // rows that tables read from the server
};

class TTable;
class DatabaseBackend;

class TDatabase : public QObject {
public:
    explicit TDatabase(QObject *parent = nullptr);
    ~TDatabase() override;

    // Throws DatabaseError (Kind::Connection) when the server cannot be reached or the file is in use.
    void Open(const ConnectionParams &params);
    void Close();  // closes its tables first; releases every lock this connection holds
    bool Connected() const;
    // A round trip to the server: false when the connection is gone (never throws).
    bool CheckConnection();
    // Whether the server is still there, from what the connection itself knows (no round trip; what the
    // server sent meanwhile, such as its notice that it shuts down, is taken in). Once false, it stays
    // false, and every call that would go to the server fails at once with a Kind::Connection error.
    bool ServerUp();
    Backend backend() const;
    const ConnectionParams &params() const;
    // Since the connection opened or the last reset; nothing when not connected.
    ServerTraffic Traffic() const;
    void ResetTraffic();

    // Creates the table and its indexes when the table is missing, inserting firstRows (column name to
    // value; date-times as TDateTime doubles) with it, in one transaction. Remembers the definition, which
    // tables use for their indexes. Returns true when the table was created.
    bool EnsureTable(const TableDef &def, const std::vector<QVariantMap> &firstRows = {});
    // EnsureTable for several tables in one transaction. A table that exists already gets the indexes of
    // its definition that it lacks, and an index defined unique becomes unique. When its stored rows hold
    // one key of such an index twice, nothing is changed and DatabaseError names the table and the key.
    // Returns, per table, whether it was created.
    struct TableSetup {
        TableDef def;
        std::vector<QVariantMap> firstRows;
    };
    std::vector<bool> EnsureTables(const std::vector<TableSetup> &tables);
    // When the table has no row, inserts the one that row() gives (called only then, inside the same
    // transaction, which on PostgreSQL is serialised with every client's table creation). Returns true when
    // it inserted.
    bool InsertWhenEmpty(const QString &table, const std::function<QVariantMap()> &row);
    // The highest value of an integer column; empty when no row holds one.
    std::optional<int> MaxValue(const QString &table, const QString &column);
    // PostgreSQL: the role (a group of logins) that may read and write every table this connection
    // creates from now on; the grants are part of the creating transaction, so no table is ever left
    // usable by its creator alone. Empty (the default): no grants. SQLite has no roles and ignores it.
    void SetTableUsers(const QString &role);
    // Only remembers the definition (for a table that exists already).
    void DefineTable(const TableDef &def);
    const TableDef *tableDef(const QString &tableName) const;
    bool TableExists(const QString &tableName);

    // One transaction at a time: the changes made between StartTransaction and Commit reach the server
    // together or not at all. Commit throws when a statement inside failed or the server refuses, and the
    // transaction is then rolled back. Rollback without an open transaction does nothing. Record locks are
    // not part of a transaction: a rollback neither takes back a release nor releases a lock. After a
    // rollback the tables hold what they read or wrote meanwhile; the caller refreshes them.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The database of tables that were given none ("[automatic]"); null until set.
    static TDatabase *Default();
    static void SetDefault(TDatabase *database);

    // For the table layer.
    DatabaseBackend &backendImpl();
    void registerTable(TTable *table);
    void unregisterTable(TTable *table);

private:
    void forgetChangeCounts();

    std::unique_ptr<DatabaseBackend> backend_;
    ConnectionParams params_;
    std::map<QString, TableDef> defs_;
    std::vector<TTable *> tables_;
};

}  // namespace zt::db
