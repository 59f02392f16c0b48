#pragma once
// The part of the database layer that speaks SQL: one Qt SQL connection, the dialect of its backend,
// statements with bound values, and record locks. Not for use outside platform/db.

#include "db/Database.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zt::db {

inline const QString kRowIdColumn = QStringLiteral("zt_row_id");
// The change count of every table the layer creates: one row per table, raised by the server (a trigger)
// with every statement that changes the table, whichever client sends it.
inline const QString kChangesTable = QStringLiteral("zt_changes");

class DatabaseBackend {
public:
    explicit DatabaseBackend(const ConnectionParams &params);
    ~DatabaseBackend();
    DatabaseBackend(const DatabaseBackend &) = delete;
    DatabaseBackend &operator=(const DatabaseBackend &) = delete;

    Backend kind() const { return params_.backend; }
    ServerTraffic &traffic() { return traffic_; }
    const ServerTraffic &traffic() const { return traffic_; }
    bool isOpen() const;
    bool ping();
    // From the connection's own status, without a round trip; a lost connection stays lost.
    bool serverUp();

    // A checked identifier in double quotes. Names come from code, never from data; anything but letters,
    // digits and underscores is refused.
    static QString quoted(const QString &identifier);
    QString columnType(const ColumnDef &column) const;
    // " NULLS FIRST" where the backend needs it for ascending orders to put nulls first.
    QString nullsFirst() const;
    // How a column is read (a date-time on PostgreSQL as its milliseconds, which fromStored takes).
    QString selectColumn(const QString &column, FieldType type) const;
    // How a column is ordered and compared: a date-time that is null or outside the years 1 to 9999 counts as
    // the no-return date, as it reads.
    QString comparedColumn(const QString &column, FieldType type) const;

    // Runs a statement with its values bound; throws DatabaseError naming the table.
    QSqlQuery exec(const QString &sql, const QVariantList &values, const QString &table);
    // Throws when a read of rows ended on an error rather than after its last row.
    void checkReadEnd(const QSqlQuery &query, const QString &table);
    // Inserts a row and returns its row id.
    std::int64_t insert(const QString &table, const QStringList &columns, const QVariantList &values);
    bool tableExists(const QString &table);
    // In one transaction: each table that is missing is created with its indexes and first rows (values in
    // the order of columns); one that exists gets the indexes it lacks and its unique ones made unique.
    // Throws, with nothing changed, when stored rows hold one key of a unique index twice. Returns, per
    // table, whether it was created.
    struct TableSetup {
        const TableDef *def;
        std::vector<QVariantList> rows;
        QStringList columns;
    };
    std::vector<bool> ensureTables(const std::vector<TableSetup> &tables);
    // In a transaction of its own, serialised with ensureTables: when the table has no row, inserts
    // row()'s values. True when it inserted.
    bool insertWhenEmpty(const QString &table, const std::function<QVariantList()> &row, const QStringList &columns);
    std::optional<int> maxValue(const QString &table, const QString &column);
    void setTableUsers(const QString &role);
    // The table's change count now; empty when the table has none (made before counts were kept).
    std::optional<std::int64_t> changeCount(const QString &table);
    // Between begin and end (nested), change counts come from one read of all of them, made at the first
    // ask: a refresh with its lookup and detail tables then pays one statement for all its counts. A
    // statement that may change something ends that read's use.
    void beginCountSnapshot() { ++countSnapshotDepth_; }
    void endCountSnapshot() {
        if (--countSnapshotDepth_ == 0) countSnapshot_.reset();
    }

    // The transaction of TDatabase. A statement that fails inside it dooms it: the commit then rolls back
    // and throws.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Record locks: false when another client (or another table of this program) holds the row.
    bool tryLock(const QString &table, std::int64_t rowId, const void *owner);
    // Throws when the server, on a live connection, does not release the lock; the lock then stays known
    // as held, so that the owner's next unlock tries again. A lost connection has released it already.
    void unlock(const QString &table, std::int64_t rowId, const void *owner);

    // An edit's start: takes the record's lock for the owner and reads the row under it. `select` reads one
    // row, its row id the one value. Empty when another client (or another table of this program) holds
    // the record; otherwise the lock is held and the query is at the row when found (gone: not found). A
    // failure here leaves no lock; one after it is the caller's to release. The row read is the latest
    // the server has committed, also when its last writer released the lock as this statement began.
    struct LockedRead {
        std::optional<QSqlQuery> own;  // a statement run once; else one kept by the connection
        QSqlQuery *kept = nullptr;
        bool found = false;
        QSqlQuery &query() { return own ? *own : *kept; }
    };
    std::optional<LockedRead> lockAndRead(const QString &table, std::int64_t rowId, const void *owner,
                                          const QString &select);
    // An edit's end: writes the record that the owner holds locked (`update` with its values bound, the row
    // id the last) and, when a row was written, releases the lock once the write is committed. Returns
    // false when no row was written (it is gone): the lock is then still held. A release refused after the
    // write goes to releaseFailure, as unlock would throw it; the write stands. A failed write keeps the
    // lock. A record the owner no longer holds is not written (RecordLockedError).
    bool writeAndUnlock(const QString &table, std::int64_t rowId, const void *owner, const QString &update,
                        const QVariantList &values, std::exception_ptr &releaseFailure);

    // A value as the backend stores it (date-times as ISO text "YYYY-MM-DD HH:MM:SS.SSS", which PostgreSQL
    // takes as its timestamp; Booleans as 0/1 in SQLite). A date-time outside the years 1 to 9999 is refused.
    QVariant toStored(FieldType type, const QVariant &value) const;
    // A value as selectColumn reads it; a date-time that is null or no date of the years 1 to 9999 reads as
    // the no-return date.
    QVariant fromStored(FieldType type, QVariant value) const;

private:
    [[noreturn]] void fail(const QSqlQuery &query, const QString &table);
    [[noreturn]] void fail(const QSqlError &error, const QString &table);
    // Runs a statement kept prepared on the connection (PostgreSQL): prepared at its first use, each run
    // after that is one round trip. Null when it failed (error says why; it is prepared afresh at its next
    // use). `changes`: the statement may change a table (which ends the use of a change count read).
    QSqlQuery *execKept(const QString &sql, const QVariantList &values, bool changes, QSqlError &error);
    QSqlQuery &runKept(const QString &sql, const QVariantList &values, bool changes, const QString &table);
    void checkLockable(const QString &table, std::int64_t rowId) const;
    // After a write that failed where its statement also released the lock: takes the lock again when the
    // server no longer holds it for this connection; forgets it when another client has it by then.
    void keepLockAfterFailedWrite(const QString &table, std::int64_t rowId);
    // Throws the lost connection's error when the connection is known to be gone: nothing is sent then.
    void checkLive();
    // True when libpq has found the connection broken (no round trip).
    bool connectionBroken();
    [[noreturn]] void failLost(const QString &detail);
    QString lockScope() const;
    void createIndex(const TableDef &def, const IndexDef &index);
    void upgradeIndexes(const TableDef &def);
    void checkKeysUnique(const TableDef &def, const IndexDef &index);
    void grantToTableUsers(const QString &table);
    void countChanges(const QString &table);
    QString changeCountSql(const QString &condition) const;

    // The round trips of a statement run once with bound values (see ServerTraffic).
    int boundStatementTrips() const { return params_.backend == Backend::Postgres ? 3 : 1; }

    ConnectionParams params_;
    ServerTraffic traffic_;
    QString connectionName_;
    QString sqliteFile_;  // canonical path of the held file
    bool inTransaction_ = false;
    bool lost_ = false;  // the connection to the server is gone for good
    bool transactionFailed_ = false;  // a statement inside the open transaction failed
    QString tableUsers_;  // quoted role name; empty: none
    bool changesTableSeen_ = false;
    // Locks whose release a failed transaction refused: released once the transaction has ended.
    struct PendingUnlock {
        QString table;
        std::int64_t rowId;
        const void *owner;
    };
    std::vector<PendingUnlock> unlocksAfterTransaction_;
    void releaseAfterTransaction();
    // Every refresh asks for change counts: prepared once, so each ask is one round trip to the server.
    std::optional<QSqlQuery> changeCountQuery_;
    std::map<QString, QSqlQuery> kept_;  // by statement text
    int countSnapshotDepth_ = 0;
    std::optional<QHash<QString, std::int64_t>> countSnapshot_;
};

}  // namespace zt::db
