#include "db/DatabaseBackend.h"

#include "datetime/DateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace zt::db {

namespace {

// Row locks of this process: (scope, table, row id) -> the table component holding it. The scope is the
// database file for SQLite (every connection of the program to that file shares it) and the connection
// for PostgreSQL (the server decides between connections).
using LockKey = std::tuple<QString, QString, std::int64_t>;
std::map<LockKey, const void *> &processLocks() {
    static std::map<LockKey, const void *> locks;
    return locks;
}

// SQLite files this process holds against other programs: canonical path -> {descriptor, users}.
struct HeldFile {
    int fd = -1;
    int users = 0;
};
std::map<QString, HeldFile> &heldFiles() {
    static std::map<QString, HeldFile> files;
    return files;
}

// flock on the database file itself: SQLite's own locks are fcntl locks, which flock does not touch. The
// descriptor stays open while any connection of this process uses the file (closing it earlier would drop
// SQLite's locks).
QString holdSqliteFile(const QString &path) {
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1 for the database.").arg(info.absolutePath()),
                            DatabaseError::Kind::Connection);
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("Cannot open the database file %1: %2.")
                                .arg(info.absoluteFilePath(), QString::fromLocal8Bit(std::strerror(errno))),
                            DatabaseError::Kind::Connection);
    const QString canonical = QFileInfo(info.absoluteFilePath()).canonicalFilePath();
    auto &files = heldFiles();
    if (auto it = files.find(canonical); it != files.end()) {
        ::close(fd);  // safe: no SQLite connection of ours can be without the held descriptor
        ++it->second.users;
        return canonical;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw DatabaseError(QStringLiteral("The database %1 is in use by another program. The Single User "
                                               "database can be used by one program at a time.")
                                    .arg(canonical),
                                DatabaseError::Kind::Connection);
        throw DatabaseError(QStringLiteral("Cannot lock the database file %1: %2.")
                                .arg(canonical, QString::fromLocal8Bit(std::strerror(err))),
                            DatabaseError::Kind::Connection);
    }
    files[canonical] = {fd, 1};
    return canonical;
}

void releaseSqliteFile(const QString &canonical) {
    auto &files = heldFiles();
    auto it = files.find(canonical);
    if (it == files.end()) return;
    if (--it->second.users == 0) {
        ::close(it->second.fd);
        files.erase(it);
    }
}

// A stable 32-bit key for a table name, the first half of a PostgreSQL advisory lock key.
std::int32_t tableLockKey(const QString &table) {
    std::uint32_t hash = 2166136261u;
    for (char c : table.toLower().toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

// Serialises the creation of tables by several clients starting at once.
constexpr qint64 kSchemaLockKey = 0x5a54534348454d41;  // "ZTSCHEMA"

constexpr std::int64_t kMsPerDay = 86400000;
// PostgreSQL counts its epoch from 1 January 1970, day 25569 of the layer's count.
constexpr std::int64_t kPostgresEpochMs = 25569 * kMsPerDay;

// "YYYY-MM-DD HH:MM:SS.SSS", the stored form of a date-time; empty outside the years 1 to 9999.
QString isoText(zt::datetime::TDateTime value) {
    const zt::datetime::DateTimeParts parts = zt::datetime::DecodeDateTime(value);
    if (parts.date.year < 1 || parts.date.year > 9999) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.date.year, parts.date.month,
                  parts.date.day, parts.time.hour, parts.time.minute, parts.time.second, parts.time.msec);
    return QString::fromLatin1(text);
}

// The milliseconds since 30 December 1899 of ISO text, in the forms SQLite's date functions take, so that
// what is read agrees with the order comparedColumn gives: "YYYY-MM-DD", then blanks or a "T", "HH:MM",
// ":SS" and a fraction, each optional, then a zone ("Z", or "+HH:MM" / "-HH:MM" ahead of or behind the
// stored time), blanks allowed before and after it. A zone is taken off as SQLite does. Empty when the text
// is none of these, or lies outside the years 1 to 9999.
std::optional<std::int64_t> isoMs(QStringView text) {
    const qsizetype size = text.size();
    auto number = [&](qsizetype at, int count, int &out) {
        if (at + count > size) return false;
        out = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    auto blank = [&](qsizetype at) {
        const char16_t c = text[at].unicode();
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    };
    int year, month, day;
    if (!number(0, 4, year) || size < 10 || text[4] != u'-' || !number(5, 2, month) || text[7] != u'-' ||
        !number(8, 2, day))
        return std::nullopt;
    const std::optional<zt::datetime::TDateTime> date = zt::datetime::tryEncodeDate(year, month, day);
    if (!date) return std::nullopt;
    std::int64_t ms = static_cast<std::int64_t>(*date) * kMsPerDay;
    qsizetype at = 10;
    while (at < size && (blank(at) || text[at] == u'T')) ++at;
    if (at == size) return ms;
    int hour, minute, second = 0, fraction = 0;
    if (!number(at, 2, hour) || at + 2 >= size || text[at + 2] != u':' || !number(at + 3, 2, minute)) return std::nullopt;
    at += 5;
    if (at < size && text[at] == u':') {
        if (!number(at + 1, 2, second)) return std::nullopt;
        at += 3;
    }
    if (at < size && text[at] == u'.') {
        const qsizetype first = ++at;
        while (at < size && text[at] >= u'0' && text[at] <= u'9') ++at;
        if (at == first) return std::nullopt;
        int digits[4] = {0, 0, 0, 0};
        for (qsizetype i = first; i < at && i < first + 4; ++i) digits[i - first] = text[i].unicode() - u'0';
        fraction = digits[0] * 100 + digits[1] * 10 + digits[2] + (digits[3] >= 5 ? 1 : 0);  // to the millisecond
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    ms += ((hour * 60 + minute) * 60 + second) * 1000 + fraction;
    while (at < size && blank(at)) ++at;
    if (at < size && (text[at] == u'Z' || text[at] == u'z')) {
        ++at;
    } else if (at < size && (text[at] == u'+' || text[at] == u'-')) {
        const int sign = text[at] == u'+' ? 1 : -1;
        int zoneHour, zoneMinute;
        if (!number(at + 1, 2, zoneHour) || at + 3 >= size || text[at + 3] != u':' || !number(at + 4, 2, zoneMinute) ||
            zoneHour > 14 || zoneMinute > 59)
            return std::nullopt;
        at += 6;
        ms -= sign * std::int64_t(zoneHour * 60 + zoneMinute) * 60000;
    }
    while (at < size && blank(at)) ++at;
    if (at != size) return std::nullopt;
    // A zone may carry the time across the first or the last day held.
    static const std::int64_t firstHeld = static_cast<std::int64_t>(zt::datetime::EncodeDate(1, 1, 1)) * kMsPerDay;
    static const std::int64_t pastLastHeld = static_cast<std::int64_t>(zt::datetime::EncodeDate(9999, 12, 31) + 1) * kMsPerDay;
    if (ms < firstHeld || ms >= pastLastHeld) return std::nullopt;
    return ms;
}

// The key fields a unique index refused, as the server names them; empty when it does not.
QStringList duplicateFields(const QString &detail, bool postgres) {
    static const QRegularExpression postgresKey(QStringLiteral("\\(([^()]*)\\)=\\("));
    static const QRegularExpression sqliteKey(QStringLiteral("UNIQUE constraint failed: ([^\\n]*)"));
    const QRegularExpressionMatch match = (postgres ? postgresKey : sqliteKey).match(detail);
    if (!match.hasMatch()) return {};
    QStringList names;
    for (QString name : match.captured(1).split(QLatin1Char(','))) {
        name = name.trimmed().remove(QLatin1Char('"'));
        names << name.mid(name.indexOf(QLatin1Char('.')) + 1);  // SQLite says "table.field"
    }
    return names;
}

}  // namespace

DatabaseBackend::DatabaseBackend(const ConnectionParams &params) : params_(params) {
    static std::atomic<int> counter{0};
    connectionName_ = QStringLiteral("zt-db-%1").arg(++counter);

    if (params.backend == Backend::Sqlite) {
        if (params.sqlitePath.isEmpty())
            throw DatabaseError(QStringLiteral("No database file is named."), DatabaseError::Kind::Connection);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DatabaseError(QStringLiteral("The SQLite driver of Qt SQL is not installed."),
                                DatabaseError::Kind::Connection);
        sqliteFile_ = holdSqliteFile(params.sqlitePath);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(sqliteFile_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            releaseSqliteFile(sqliteFile_);
            throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(sqliteFile_, text),
                                DatabaseError::Kind::Connection);
        }
        // A small page cache: a refresh reads whole tables, larger than SQLite's default 2 MB cache, so
        // the pages come from the system's file cache either way, and the default's memory buys nothing.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -256"));
        return;
    }

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DatabaseError(QStringLiteral("The PostgreSQL driver of Qt SQL is not installed."),
                            DatabaseError::Kind::Connection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    if (!params.host.isEmpty()) db.setHostName(params.host);
    if (params.port > 0) db.setPort(params.port);
    db.setDatabaseName(params.databaseName);
    // A network that is gone (no reset ever arriving) is a lost connection within 30 s: an idle
    // connection's keepalive probes go unanswered after 10 + 3 * 5 s, and data sent is given up on
    // after 25 s unacknowledged. Unix sockets ignore both.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=10;keepalives_interval=5;"
                                        "keepalives_count=3;tcp_user_timeout=25000"));
    if (!db.open()) {
        const QString text = db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        const QString where = params.host.isEmpty() ? QStringLiteral("the default server") : params.host;
        throw DatabaseError(QStringLiteral("Cannot connect to the database server at %1: %2").arg(where, text),
                            DatabaseError::Kind::Connection);
    }
    ++traffic_.roundTrips;
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
}

DatabaseBackend::~DatabaseBackend() {
    auto &locks = processLocks();
    const QString scope = lockScope();
    for (auto it = locks.begin(); it != locks.end();) {
        if (std::get<0>(it->first) == scope && params_.backend == Backend::Postgres)
            it = locks.erase(it);  // the server drops them with the session
        else
            ++it;
    }
    if (connectionBroken()) {
        // The driver goes first: its kept statements then go without asking a dead server to free them.
        QSqlDatabase::removeDatabase(connectionName_);
        changeCountQuery_.reset();
        kept_.clear();
    } else {
        changeCountQuery_.reset();
        kept_.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
    if (!sqliteFile_.isEmpty()) releaseSqliteFile(sqliteFile_);
}

bool DatabaseBackend::isOpen() const { return QSqlDatabase::database(connectionName_, false).isOpen(); }

namespace {

// The PostgreSQL driver's own libpq, for the connection's status. It is taken from the driver, which has
// loaded it, never linked: a Single User client maps neither libpq nor the TLS, Kerberos and LDAP libraries
// it brings (some 5 MB of resident memory).
struct LibPq {
    decltype(&PQstatus) status = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQconsumeInput) consumeInput = nullptr;
    bool usable() const { return status && socket && consumeInput; }
};

const LibPq &libPq() {
    static const LibPq lib = [] {
        LibPq l;
        // The driver's copy when it is loaded; kept for the life of the program.
        if (void *handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL)) {
            l.status = reinterpret_cast<decltype(&PQstatus)>(dlsym(handle, "PQstatus"));
            l.socket = reinterpret_cast<decltype(&PQsocket)>(dlsym(handle, "PQsocket"));
            l.consumeInput = reinterpret_cast<decltype(&PQconsumeInput)>(dlsym(handle, "PQconsumeInput"));
        }
        return l;
    }();
    return lib;
}

PGconn *pgConnection(const QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the type by its struct tag (PGconn is a typedef of it).
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return libPq().usable() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

const QString kLost = QStringLiteral("The connection to the database server was lost");

}  // namespace

bool DatabaseBackend::connectionBroken() {
    if (lost_) return true;
    if (params_.backend != Backend::Postgres) return false;
    PGconn *conn = pgConnection(QSqlDatabase::database(connectionName_, false));
    if (conn && libPq().status(conn) == CONNECTION_BAD) lost_ = true;
    return lost_;
}

void DatabaseBackend::failLost(const QString &detail) {
    lost_ = true;
    countSnapshot_.reset();
    throw DatabaseError(detail.isEmpty() ? kLost + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(kLost, detail),
                        DatabaseError::Kind::Connection);
}

void DatabaseBackend::checkLive() {
    if (connectionBroken()) failLost(QString());
}

bool DatabaseBackend::serverUp() {
    if (!isOpen() || connectionBroken()) return false;
    if (params_.backend != Backend::Postgres) return true;
    PGconn *conn = pgConnection(QSqlDatabase::database(connectionName_, false));
    // What the server sent unasked (its shutdown notice, then the end of the stream) or a socket error is
    // taken in without waiting; only a closed or failed socket marks the connection broken.
    for (int reads = 0; conn && reads < 8; ++reads) {
        pollfd fd{libPq().socket(conn), POLLIN, 0};
        if (fd.fd < 0 || ::poll(&fd, 1, 0) <= 0) break;
        if (!libPq().consumeInput(conn)) break;
    }
    return !connectionBroken();
}

bool DatabaseBackend::ping() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen() || connectionBroken()) return false;
    ++traffic_.roundTrips;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

QString DatabaseBackend::quoted(const QString &identifier) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valid.match(identifier).hasMatch())
        throw DatabaseError(QStringLiteral("\"%1\" is not a valid table, field or index name.").arg(identifier));
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString DatabaseBackend::columnType(const ColumnDef &column) const {
    const bool pg = params_.backend == Backend::Postgres;
    switch (column.type) {
    case FieldType::String:
        if (pg && column.size > 0) return QStringLiteral("VARCHAR(%1) COLLATE \"C\"").arg(column.size);
        return pg ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT COLLATE BINARY");
    case FieldType::Memo:
        return pg ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT COLLATE BINARY");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case FieldType::DateTime:
        return pg ? QStringLiteral("TIMESTAMP(3) WITHOUT TIME ZONE") : QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

QString DatabaseBackend::nullsFirst() const {
    return params_.backend == Backend::Postgres ? QStringLiteral(" NULLS FIRST") : QString();
}

// The date-times the client holds: the years 1 to 9999. Another program may store one outside them (a
// PostgreSQL 'infinity', a year 300000, text that is no date at all); it reads, orders and compares as the
// no-return date, as a null does, so that one such row never keeps a table from being read.
namespace {
const QString kFirstHeld = QStringLiteral("'0001-01-01 00:00:00.000'");
const QString kLastHeld = QStringLiteral("'9999-12-31 23:59:59.999'");
QString noReturnLiteral() { return QLatin1Char('\'') + isoText(zt::datetime::kNoReturnDate) + QLatin1Char('\''); }
}  // namespace

// PostgreSQL's timestamps are read as whole milliseconds, with no text for the driver to parse. date_part's
// double is about twice as fast for the server as EXTRACT's numeric, and close enough to every millisecond
// of the years 1 to 9999 to round back to it exactly. Outside them the read is a null.
QString DatabaseBackend::selectColumn(const QString &column, FieldType type) const {
    if (type != FieldType::DateTime || params_.backend != Backend::Postgres) return quoted(column);
    return QStringLiteral("CASE WHEN %1 BETWEEN TIMESTAMP %3 AND TIMESTAMP %4 THEN CAST(date_part('epoch', %1) * 1000 "
                          "AS bigint) + %2 END")
        .arg(quoted(column))
        .arg(kPostgresEpochMs)
        .arg(kFirstHeld, kLastHeld);
}

// SQLite compares the text: one that another program wrote in another ISO form ("T" between date and
// time, no milliseconds, a zone) is brought into the stored form first, as isoMs reads it. Text that does
// not begin with a year of four digits (a number, which strftime would take as a Julian day), and one that
// its zone carries before the year 1, is no date the client reads.
QString DatabaseBackend::comparedColumn(const QString &column, FieldType type) const {
    if (type != FieldType::DateTime) return quoted(column);
    const QString noReturn = noReturnLiteral();
    if (params_.backend == Backend::Postgres)
        return QStringLiteral("CASE WHEN %1 BETWEEN TIMESTAMP %3 AND TIMESTAMP %4 THEN %1 ELSE TIMESTAMP %2 END")
            .arg(quoted(column), noReturn, kFirstHeld, kLastHeld);
    // max() with '0001' is that text for a time before the year 1, and null for no date at all.
    return QStringLiteral("CASE WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-*' THEN COALESCE(NULLIF(max(strftime('%Y-%m-%d "
                          "%H:%M:%f', %1), '0001'), '0001'), %2) ELSE %2 END")
        .arg(quoted(column), noReturn);
}

void DatabaseBackend::fail(const QSqlQuery &query, const QString &table) { fail(query.lastError(), table); }

void DatabaseBackend::fail(const QSqlError &error, const QString &table) {
    if (inTransaction_) transactionFailed_ = true;
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty()) detail = error.text().trimmed();
    const bool pg = params_.backend == Backend::Postgres;
    if (pg ? error.nativeErrorCode() == QStringLiteral("23505") : detail.contains(QStringLiteral("UNIQUE constraint failed"))) {
        throw DuplicateError(table, duplicateFields(detail, pg));
    }
    // Inside a failed transaction every statement fails, so the connection can only be tried outside one.
    if (connectionBroken() || (!inTransaction_ && !ping())) failLost(detail);
    throw DatabaseError(QStringLiteral("The database refused a request on table %1: %2").arg(table, detail));
}

QSqlQuery DatabaseBackend::exec(const QString &sql, const QVariantList &values, const QString &table) {
    checkLive();
    if (!sql.startsWith(QLatin1String("SELECT"))) countSnapshot_.reset();
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        // Nothing to bind (table definitions, which the server does not take as prepared statements).
        ++traffic_.roundTrips;
        if (!query.exec(sql)) fail(query, table);
        return query;
    }
    traffic_.roundTrips += boundStatementTrips();
    if (!query.prepare(sql)) fail(query, table);
    for (const QVariant &value : values) query.addBindValue(value);
    if (!query.exec()) fail(query, table);
    return query;
}

namespace {
// Kept statements are few (a table's record read and the writes of the field sets its edits change); past
// this many, they are all released and kept afresh.
constexpr std::size_t kMaxKeptStatements = 64;
}  // namespace

QSqlQuery *DatabaseBackend::execKept(const QString &sql, const QVariantList &values, bool changes, QSqlError &error) {
    checkLive();
    if (changes) countSnapshot_.reset();
    auto it = kept_.find(sql);
    if (it == kept_.end()) {
        if (kept_.size() >= kMaxKeptStatements) kept_.clear();
        QSqlQuery prepared(QSqlDatabase::database(connectionName_, false));
        prepared.setForwardOnly(true);
        // Its preparing and, with it dropped or the connection closed, its release.
        traffic_.roundTrips += 2;
        if (!prepared.prepare(sql)) {
            error = prepared.lastError();
            return nullptr;
        }
        it = kept_.emplace(sql, std::move(prepared)).first;
    }
    QSqlQuery &query = it->second;
    for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
    ++traffic_.roundTrips;
    if (!query.exec()) {
        error = query.lastError();
        // Prepared again at the next use. Its release is a statement of its own, which a lost connection
        // or a failed transaction would refuse: then it is kept until the connection goes.
        if (!inTransaction_ && !connectionBroken() && ping()) kept_.erase(it);
        return nullptr;
    }
    return &query;
}

QSqlQuery &DatabaseBackend::runKept(const QString &sql, const QVariantList &values, bool changes, const QString &table) {
    QSqlError error;
    QSqlQuery *query = execKept(sql, values, changes, error);
    if (!query) fail(error, table);
    return *query;
}

void DatabaseBackend::checkReadEnd(const QSqlQuery &query, const QString &table) {
    if (query.lastError().type() != QSqlError::NoError) fail(query, table);
}

std::int64_t DatabaseBackend::insert(const QString &table, const QStringList &columns, const QVariantList &values) {
    QStringList names, marks;
    for (const QString &c : columns) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (params_.backend == Backend::Postgres) {
        sql += QStringLiteral(" RETURNING ") + quoted(kRowIdColumn);
        QSqlQuery q = exec(sql, values, table);
        if (!q.next()) fail(q, table);
        return q.value(0).toLongLong();
    }
    QSqlQuery q = exec(sql, values, table);
    return q.lastInsertId().toLongLong();
}

bool DatabaseBackend::tableExists(const QString &table) {
    const QString sql = params_.backend == Backend::Postgres
                            ? QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                             "AND tablename = ?")
                            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    QSqlQuery q = exec(sql, {table}, table);
    return q.next();
}

void DatabaseBackend::startTransaction() {
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("A transaction is already open on this connection."));
    checkLive();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    ++traffic_.roundTrips;
    if (!db.transaction()) {
        const QString detail = db.lastError().text().trimmed();
        if (!ping())
            throw DatabaseError(QStringLiteral("The connection to the database server was lost (%1).").arg(detail),
                                DatabaseError::Kind::Connection);
        throw DatabaseError(QStringLiteral("The database refused to start a transaction: %1").arg(detail));
    }
    inTransaction_ = true;
    transactionFailed_ = false;
}

void DatabaseBackend::commit() {
    if (!inTransaction_) throw DatabaseError(QStringLiteral("No transaction is open to commit."));
    if (connectionBroken()) {
        // The server has ended the transaction, and the locks, with the session.
        inTransaction_ = transactionFailed_ = false;
        unlocksAfterTransaction_.clear();
        failLost(QString());
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (transactionFailed_) {
        rollback();
        throw DatabaseError(QStringLiteral("The transaction was rolled back: a change in it failed."));
    }
    ++traffic_.roundTrips;
    if (!db.commit()) {
        const QString detail = db.lastError().text().trimmed();
        try {
            rollback();
        } catch (const DatabaseError &) {
            // The commit's own error is the one to report.
        }
        if (!ping())
            throw DatabaseError(QStringLiteral("The connection to the database server was lost (%1).").arg(detail),
                                DatabaseError::Kind::Connection);
        throw DatabaseError(QStringLiteral("The database did not commit the transaction: %1").arg(detail));
    }
    inTransaction_ = false;
    transactionFailed_ = false;
    releaseAfterTransaction();
}

void DatabaseBackend::releaseAfterTransaction() {
    std::vector<PendingUnlock> pending;
    pending.swap(unlocksAfterTransaction_);
    std::optional<DatabaseError> failure;
    for (const PendingUnlock &p : pending) {
        try {
            unlock(p.table, p.rowId, p.owner);
        } catch (const DatabaseError &e) {
            if (!failure) failure = e;
        }
    }
    if (failure) throw *failure;
}

void DatabaseBackend::rollback() {
    if (!inTransaction_) return;
    countSnapshot_.reset();
    inTransaction_ = false;
    transactionFailed_ = false;
    if (connectionBroken()) {
        unlocksAfterTransaction_.clear();
        failLost(QString());
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    ++traffic_.roundTrips;
    if (db.rollback()) {
        releaseAfterTransaction();
        return;
    }
    // A lost connection has dropped those locks; otherwise they stay known as held, for a later release.
    unlocksAfterTransaction_.clear();
    const QString detail = db.lastError().text().trimmed();
    // A lost connection has ended the transaction at the server already.
    if (!ping())
        throw DatabaseError(QStringLiteral("The connection to the database server was lost (%1).").arg(detail),
                            DatabaseError::Kind::Connection);
    throw DatabaseError(QStringLiteral("The database did not roll the transaction back: %1").arg(detail));
}

std::vector<bool> DatabaseBackend::ensureTables(const std::vector<TableSetup> &tables) {
    const QString first = tables.empty() ? QString() : tables.front().def->name;
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("Cannot create table %1 inside a transaction.").arg(first));
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    ++traffic_.roundTrips;
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("Cannot create table %1: %2").arg(first, db.lastError().text()),
                            ping() ? DatabaseError::Kind::General : DatabaseError::Kind::Connection);
    inTransaction_ = true;
    struct EndTransaction {
        bool &flag;
        ~EndTransaction() { flag = false; }
    } endTransaction{inTransaction_};
    std::vector<bool> created;
    try {
        if (params_.backend == Backend::Postgres)
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {kSchemaLockKey}, first);
        for (const TableSetup &table : tables) {
            const TableDef &def = *table.def;
            if (tableExists(def.name)) {
                upgradeIndexes(def);
                created.push_back(false);
                continue;
            }
            QStringList cols;
            cols << quoted(kRowIdColumn) + (params_.backend == Backend::Postgres
                                                ? QStringLiteral(" BIGSERIAL PRIMARY KEY")
                                                : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
            for (const ColumnDef &c : def.columns) cols << quoted(c.name) + QLatin1Char(' ') + columnType(c);
            exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.name), cols.join(QStringLiteral(", "))), {},
                 def.name);
            for (const IndexDef &index : def.indexes) createIndex(def, index);
            grantToTableUsers(def.name);
            countChanges(def.name);
            for (const QVariantList &row : table.rows) insert(def.name, table.columns, row);
            created.push_back(true);
        }
        ++traffic_.roundTrips;
        if (!db.commit()) throw DatabaseError(QStringLiteral("Cannot create table %1: %2").arg(first, db.lastError().text()));
    } catch (...) {
        ++traffic_.roundTrips;
        db.rollback();
        throw;
    }
    return created;
}

bool DatabaseBackend::insertWhenEmpty(const QString &table, const std::function<QVariantList()> &row,
                                      const QStringList &columns) {
    startTransaction();
    try {
        if (params_.backend == Backend::Postgres)
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {kSchemaLockKey}, table);
        QSqlQuery any = exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(table)), {}, table);
        const bool empty = !any.next();
        checkReadEnd(any, table);
        any.finish();
        if (empty) insert(table, columns, row());
        commit();
        return empty;
    } catch (...) {
        try {
            rollback();
        } catch (const DatabaseError &) {
            // The first error is the one to report.
        }
        throw;
    }
}

std::optional<int> DatabaseBackend::maxValue(const QString &table, const QString &column) {
    QSqlQuery q = exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoted(column), quoted(table)), {}, table);
    if (!q.next()) fail(q, table);
    if (q.value(0).isNull()) return std::nullopt;
    return q.value(0).toInt();
}

void DatabaseBackend::createIndex(const TableDef &def, const IndexDef &index) {
    QStringList keys;
    for (const QString &f : index.fields) keys << quoted(f) + nullsFirst();
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(def.name + QLatin1Char('_') + index.name),
                  quoted(def.name), keys.join(QStringLiteral(", "))),
         {}, def.name);
}

// An existing table gets the indexes it lacks, and a plain index that is to be unique becomes unique. Rows
// that hold one key twice stop it, naming the table and the key, before anything has changed. On
// PostgreSQL only the table's owner may change its indexes: another login checks the keys and leaves the
// change to the owner's next start.
void DatabaseBackend::upgradeIndexes(const TableDef &def) {
    const bool pg = params_.backend == Backend::Postgres;
    struct Change {
        const IndexDef *index;
        bool replace;
    };
    // The table's indexes by name, each with whether it is unique.
    QSqlQuery q = pg ? exec(QStringLiteral("SELECT c.relname, i.indisunique FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c "
                                           "ON c.oid = i.indexrelid JOIN pg_catalog.pg_class t ON t.oid = i.indrelid WHERE "
                                           "t.relname = ? AND t.relnamespace = to_regnamespace(current_schema())::oid"),
                            {def.name}, def.name)
                     : exec(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?)"), {def.name}, def.name);
    std::map<QString, bool> existing;
    while (q.next()) existing[q.value(0).toString()] = q.value(1).toBool();
    checkReadEnd(q, def.name);
    q.finish();
    std::vector<Change> changes;
    for (const IndexDef &index : def.indexes) {
        const auto found = existing.find(def.name + QLatin1Char('_') + index.name);
        const bool exists = found != existing.end();
        if (exists && (found->second || !index.unique)) continue;
        if (index.unique) checkKeysUnique(def, index);
        changes.push_back({&index, exists});
    }
    if (changes.empty()) return;
    if (pg) {
        QSqlQuery owner = exec(QStringLiteral("SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_catalog.pg_class c WHERE "
                                              "c.relname = ? AND c.relnamespace = to_regnamespace(current_schema())::oid"),
                               {def.name}, def.name);
        const bool mayAlter = owner.next() && owner.value(0).toBool();
        owner.finish();
        if (!mayAlter) return;
    }
    for (const Change &change : changes) {
        if (change.replace)
            exec(QStringLiteral("DROP INDEX %1").arg(quoted(def.name + QLatin1Char('_') + change.index->name)), {}, def.name);
        createIndex(def, *change.index);
    }
}

void DatabaseBackend::checkKeysUnique(const TableDef &def, const IndexDef &index) {
    QStringList keys, present;
    for (const QString &f : index.fields) {
        keys << quoted(f);
        present << quoted(f) + QStringLiteral(" IS NOT NULL");  // the server compares no key holding a null
    }
    const QString list = keys.join(QStringLiteral(", "));
    QSqlQuery q = exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY %1 HAVING count(*) > 1 ORDER BY %1 LIMIT 1")
                           .arg(list, quoted(def.name), present.join(QStringLiteral(" AND "))),
                       {}, def.name);
    if (!q.next()) {
        checkReadEnd(q, def.name);
        return;
    }
    QStringList values;
    for (int i = 0; i < index.fields.size(); ++i) values << index.fields[i] + QStringLiteral(" = ") + q.value(i).toString();
    throw DatabaseError(QStringLiteral("Table %1 holds more than one record with %2, where each must be unique. The "
                                       "database was not changed; remove or change the extra records and start again.")
                            .arg(def.name, values.join(QStringLiteral(", "))),
                        DatabaseError::Kind::Integrity);
}

void DatabaseBackend::setTableUsers(const QString &role) {
    tableUsers_ = role.isEmpty() || params_.backend != Backend::Postgres ? QString() : quoted(role);
}

void DatabaseBackend::grantToTableUsers(const QString &table) {
    if (tableUsers_.isEmpty()) return;
    exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO %2").arg(quoted(table), tableUsers_), {},
         table);
    // Inserting draws the row id from the table's sequence, which needs rights of its own. The server
    // names the sequence, already quoted as SQL needs it.
    QSqlQuery q = exec(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"), {quoted(table), kRowIdColumn}, table);
    if (!q.next() || q.value(0).toString().isEmpty())
        throw DatabaseError(QStringLiteral("Cannot find the row id sequence of table %1.").arg(table));
    exec(QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %1 TO %2").arg(q.value(0).toString(), tableUsers_), {}, table);
}

// Gives a new table its change count, inside the transaction that creates the table. The first table
// brings the count table itself (and, on PostgreSQL, the trigger function, which runs with the rights of
// the client that changes a table: the table users may read the counts, add one for a table they create,
// and change them).
void DatabaseBackend::countChanges(const QString &table) {
    const bool pg = params_.backend == Backend::Postgres;
    const QString changes = quoted(kChangesTable), name = quoted(table);
    if (!tableExists(kChangesTable)) {
        exec(QStringLiteral("CREATE TABLE %1 (\"table_name\" TEXT PRIMARY KEY, \"changes\" BIGINT NOT NULL)").arg(changes),
             {}, table);
        if (pg) {
            exec(QStringLiteral("CREATE FUNCTION \"zt_count_change\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                "UPDATE %1 SET \"changes\" = \"changes\" + 1 WHERE \"table_name\" = TG_TABLE_NAME; "
                                "RETURN NULL; END$$")
                     .arg(changes),
                 {}, table);
            if (!tableUsers_.isEmpty())
                exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON TABLE %1 TO %2").arg(changes, tableUsers_), {}, table);
        }
    }
    // A table made again (after a drop) keeps counting on from the old count: a count never comes back.
    exec(QStringLiteral("INSERT INTO %1 (\"table_name\", \"changes\") VALUES (?, 0) ON CONFLICT (\"table_name\") "
                        "DO UPDATE SET \"changes\" = %1.\"changes\" + 1")
             .arg(changes),
         {table}, table);
    if (pg) {
        exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 FOR EACH STATEMENT "
                            "EXECUTE FUNCTION \"zt_count_change\"()")
                 .arg(quoted(QStringLiteral("zt_%1_changes").arg(table)), name),
             {}, table);
        return;
    }
    // SQLite has row triggers only. The name is a checked identifier, so it can stand in the literal.
    for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")}) {
        exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN UPDATE %4 SET \"changes\" = \"changes\" + 1 "
                            "WHERE \"table_name\" = '%5'; END")
                 .arg(quoted(QStringLiteral("zt_%1_%2").arg(table, event.toLower())), event, name, changes, table),
             {}, table);
    }
}

// The counts, each only while its table is there under its name with the trigger that raises it: a table
// dropped, renamed or replaced (by a view, say), or whose trigger went, has no count to trust.
QString DatabaseBackend::changeCountSql(const QString &condition) const {
    // On PostgreSQL each count's table is looked up by its name (LIMIT keeps the lookup per count, on the
    // catalogue's name index): a join of the whole catalogue costs the server ten times as much.
    if (params_.backend == Backend::Postgres)
        return QStringLiteral("SELECT c.\"table_name\", c.\"changes\" FROM %1 c, LATERAL (SELECT 1 FROM pg_catalog.pg_class r "
                              "JOIN pg_catalog.pg_trigger t ON t.tgrelid = r.oid WHERE r.relname = c.\"table_name\" AND "
                              "r.relnamespace = to_regnamespace(current_schema())::oid AND t.tgname = 'zt_' || "
                              "c.\"table_name\" || '_changes' AND t.tgenabled <> 'D' LIMIT 1) x WHERE TRUE%2")
            .arg(quoted(kChangesTable), condition);
    return QStringLiteral("SELECT c.\"table_name\", c.\"changes\" FROM %1 c WHERE (SELECT count(*) FROM sqlite_master m "
                          "WHERE m.type = 'trigger' AND m.tbl_name = c.\"table_name\" AND m.name IN ('zt_' || "
                          "c.\"table_name\" || '_insert', 'zt_' || c.\"table_name\" || '_update', 'zt_' || "
                          "c.\"table_name\" || '_delete')) = 3%2")
        .arg(quoted(kChangesTable), condition);
}

std::optional<std::int64_t> DatabaseBackend::changeCount(const QString &table) {
    if (!changesTableSeen_) {
        if (!tableExists(kChangesTable)) return std::nullopt;
        changesTableSeen_ = true;
    }
    checkLive();
    if (countSnapshotDepth_ > 0) {
        if (!countSnapshot_) {
            // Kept prepared on PostgreSQL: planning its catalogue join costs the server more than running it.
            std::optional<QSqlQuery> once;
            QSqlQuery &all = params_.backend == Backend::Postgres ? runKept(changeCountSql(QString()), {}, false, table)
                                                                  : once.emplace(exec(changeCountSql(QString()), {}, table));
            QHash<QString, std::int64_t> counts;
            while (all.next()) counts.insert(all.value(0).toString(), all.value(1).toLongLong());
            const QSqlError readEnd = all.lastError();
            all.finish();
            if (readEnd.type() != QSqlError::NoError) fail(readEnd, table);
            countSnapshot_ = std::move(counts);
        }
        const auto it = countSnapshot_->constFind(table);
        if (it == countSnapshot_->constEnd()) return std::nullopt;
        return *it;
    }
    if (!changeCountQuery_) {
        QSqlQuery prepared(QSqlDatabase::database(connectionName_, false));
        prepared.setForwardOnly(true);
        // Prepared once and released with the connection: two round trips on PostgreSQL, none on SQLite.
        if (params_.backend == Backend::Postgres) traffic_.roundTrips += 2;
        if (!prepared.prepare(changeCountSql(QStringLiteral(" AND c.\"table_name\" = ?")))) fail(prepared, table);
        changeCountQuery_ = std::move(prepared);
    }
    QSqlQuery &q = *changeCountQuery_;
    q.bindValue(0, table);
    ++traffic_.roundTrips;
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // Prepared again at the next ask; kept until the connection goes when its release would be refused.
        if (!inTransaction_ && !connectionBroken() && ping()) changeCountQuery_.reset();
        fail(error, table);
    }
    std::optional<std::int64_t> count;
    if (q.next()) count = q.value(1).toLongLong();
    q.finish();
    return count;
}

QString DatabaseBackend::lockScope() const {
    return params_.backend == Backend::Sqlite ? QStringLiteral("file:") + sqliteFile_
                                              : QStringLiteral("connection:") + connectionName_;
}

bool DatabaseBackend::tryLock(const QString &table, std::int64_t rowId, const void *owner) {
    auto &locks = processLocks();
    const LockKey key{lockScope(), table.toLower(), rowId};
    if (auto it = locks.find(key); it != locks.end()) return it->second == owner;
    if (params_.backend == Backend::Postgres) {
        checkLockable(table, rowId);
        QSqlQuery &q = runKept(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))"),
                               {tableLockKey(table), static_cast<int>(rowId)}, false, table);
        const bool locked = q.next() && q.value(0).toBool();
        q.finish();
        if (!locked) return false;
    }
    locks[key] = owner;
    return true;
}

void DatabaseBackend::checkLockable(const QString &table, std::int64_t rowId) const {
    if (rowId > std::numeric_limits<std::int32_t>::max())
        throw DatabaseError(QStringLiteral("Table %1 has more rows than can be locked.").arg(table));
}

void DatabaseBackend::unlock(const QString &table, std::int64_t rowId, const void *owner) {
    auto &locks = processLocks();
    const LockKey key{lockScope(), table.toLower(), rowId};
    auto it = locks.find(key);
    if (it == locks.end() || it->second != owner) return;
    if (params_.backend != Backend::Postgres || !isOpen() || connectionBroken()) {
        locks.erase(it);  // a lost connection has dropped the lock already
        return;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    traffic_.roundTrips += boundStatementTrips();
    bool ran = q.prepare(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"));
    if (ran) {
        q.addBindValue(tableLockKey(table));
        q.addBindValue(static_cast<int>(rowId));
        ran = q.exec() && q.next();
    }
    if (ran) {
        locks.erase(it);
        if (!q.value(0).toBool())
            throw DatabaseError(QStringLiteral("The database server held no lock on the record of table %1 that was "
                                               "released.").arg(table));
        return;
    }
    // Inside a failed transaction every statement fails, so the connection can only be tried outside one,
    // and the lock is released when the transaction has ended.
    if (inTransaction_) unlocksAfterTransaction_.push_back({table, rowId, owner});
    if (!inTransaction_ && !ping()) {
        locks.erase(it);  // a lost connection has dropped the lock already
        return;
    }
    QString detail = q.lastError().databaseText().trimmed();
    if (detail.isEmpty()) detail = q.lastError().text().trimmed();
    throw DatabaseError(QStringLiteral("The database server did not release the lock on a record of table %1: %2")
                            .arg(table, detail));
}

std::optional<DatabaseBackend::LockedRead> DatabaseBackend::lockAndRead(const QString &table, std::int64_t rowId,
                                                                        const void *owner, const QString &select) {
    auto &locks = processLocks();
    const LockKey key{lockScope(), table.toLower(), rowId};
    // Inside a transaction the row's read lock below would last until its end, holding off other programs'
    // writes of the row: there the lock and the read go as two statements.
    if (params_.backend != Backend::Postgres || inTransaction_ || locks.count(key)) {
        if (!tryLock(table, rowId, owner)) return std::nullopt;
        try {
            LockedRead read;
            if (params_.backend == Backend::Postgres)
                read.kept = &runKept(select, {static_cast<qlonglong>(rowId)}, false, table);
            else
                read.own.emplace(exec(select, {static_cast<qlonglong>(rowId)}, table));
            read.found = read.query().next();
            if (!read.found) {
                checkReadEnd(read.query(), table);
                read.query().finish();
            }
            return read;
        } catch (...) {
            try {
                unlock(table, rowId, owner);
            } catch (const DatabaseError &) {
                // The read's error is the one that travels on.
            }
            throw;
        }
    }
    checkLockable(table, rowId);
    // The lock is taken once (a materialized part is run once) and the row read only when it was granted.
    // A statement reads what was committed as it began, which may be before the last holder's write
    // became visible; a row read FOR SHARE is the row's latest committed version all the same.
    const QString sql =
        QStringLiteral("WITH \"zt_lock\" AS MATERIALIZED (SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS "
                       "integer)) AS \"zt_locked\") SELECT \"zt_row\".*, \"zt_lock\".\"zt_locked\" FROM \"zt_lock\" "
                       "LEFT JOIN LATERAL (%1 AND \"zt_lock\".\"zt_locked\" FOR SHARE) \"zt_row\" ON true")
            .arg(select);
    const QVariantList values{tableLockKey(table), static_cast<int>(rowId), static_cast<qlonglong>(rowId)};
    QSqlError error;
    QSqlQuery *q = execKept(sql, values, false, error);
    if (q && !q->next()) {
        error = q->lastError();
        q->finish();
        q = nullptr;
    }
    if (!q) {
        // An error does not give back a lock the statement took before it failed; this connection holds
        // it once at most, as no table of this program held it.
        if (!connectionBroken()) {
            QSqlQuery release(QSqlDatabase::database(connectionName_, false));
            traffic_.roundTrips += boundStatementTrips();
            if (release.prepare(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"))) {
                release.addBindValue(values[0]);
                release.addBindValue(values[1]);
                release.exec();
            }
        }
        fail(error, table);
    }
    if (!q->value(q->record().count() - 1).toBool()) {
        q->finish();
        return std::nullopt;
    }
    locks[key] = owner;
    LockedRead read;
    read.kept = q;
    read.found = !q->value(0).isNull();
    if (!read.found) q->finish();
    return read;
}

bool DatabaseBackend::writeAndUnlock(const QString &table, std::int64_t rowId, const void *owner, const QString &update,
                                     const QVariantList &values, std::exception_ptr &releaseFailure) {
    auto &locks = processLocks();
    const LockKey key{lockScope(), table.toLower(), rowId};
    auto holds = [&] {
        const auto held = locks.find(key);
        return held != locks.end() && held->second == owner;
    };
    if (!holds()) {
        checkLive();
        throw RecordLockedError();
    }
    // Inside a transaction the release cannot wait for the commit (a lock is not part of a transaction):
    // there the write and the release go as two statements.
    if (params_.backend == Backend::Postgres && !inTransaction_) {
        // The release is handed to the statement's own transaction (a transaction lock, granted at once to
        // the holder of the session lock), so that no other client takes the record before the write is
        // committed. The count of rows written comes first: the update has run to its end before the release.
        const QString sql =
            QStringLiteral("WITH \"zt_written\" AS (%1 RETURNING 1), \"zt_count\" AS (SELECT count(*) AS \"n\" FROM "
                           "\"zt_written\") SELECT \"n\", CASE WHEN \"n\" = 0 THEN NULL WHEN pg_try_advisory_xact_lock(CAST(? "
                           "AS integer), CAST(? AS integer)) THEN pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer)) END "
                           "FROM \"zt_count\"")
                .arg(update);
        const int tableKey = tableLockKey(table), rowKey = static_cast<int>(rowId);
        QVariantList all = values;
        all << tableKey << rowKey << tableKey << rowKey;
        QSqlError error;
        QSqlQuery *q = execKept(sql, all, true, error);
        if (q && !q->next()) {
            error = q->lastError();
            q->finish();
            q = nullptr;
        }
        if (q) {
            const qlonglong written = q->value(0).toLongLong();
            const bool released = q->value(1).toBool();
            q->finish();
            if (written == 0) return false;
            locks.erase(key);
            if (!released)
                releaseFailure = std::make_exception_ptr(DatabaseError(
                    QStringLiteral("The database server held no lock on the record of table %1 that was released.").arg(table)));
            return true;
        }
        if (connectionBroken()) fail(error, table);
        // Nothing of the statement stands. A part of it that failed after the release (a trigger at its
        // end) has let the lock go: it is taken back. Then the write and the release go on their own, so
        // that the write stands when only the release fails, and the error reported is the one that stays.
        keepLockAfterFailedWrite(table, rowId);
        if (!holds()) throw RecordLockedError();
    }
    int written;
    if (params_.backend == Backend::Postgres) {
        QSqlQuery &q = runKept(update, values, true, table);
        written = q.numRowsAffected();
        q.finish();
    } else {
        written = exec(update, values, table).numRowsAffected();
    }
    if (written == 0) return false;
    try {
        unlock(table, rowId, owner);
    } catch (const DatabaseError &) {
        releaseFailure = std::current_exception();
    }
    return true;
}

void DatabaseBackend::keepLockAfterFailedWrite(const QString &table, std::int64_t rowId) {
    const std::int32_t tableKey = tableLockKey(table);
    const int rowKey = static_cast<int>(rowId);
    QSqlError error;
    QSqlQuery *q = execKept(
        QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND pid = "
                       "pg_backend_pid() AND classid = CAST(CAST(? AS bigint) AS oid) AND objid = CAST(CAST(? AS bigint) AS "
                       "oid) AND objsubid = 2 AND granted) THEN true ELSE pg_try_advisory_lock(CAST(? AS integer), CAST(? AS "
                       "integer)) END"),
        {static_cast<qlonglong>(static_cast<std::uint32_t>(tableKey)), static_cast<qlonglong>(rowKey), tableKey, rowKey},
        false, error);
    if (!q) return;  // unknown: kept as held, and the next release finds out
    const bool held = q->next() && q->value(0).toBool();
    q->finish();
    if (!held) processLocks().erase(LockKey{lockScope(), table.toLower(), rowId});
}

QVariant DatabaseBackend::toStored(FieldType type, const QVariant &value) const {
    const bool pg = params_.backend == Backend::Postgres;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.isValid() ? QVariant(value.toString()) : QVariant(QMetaType::fromType<QString>());
    case FieldType::Integer:
    case FieldType::AutoInc:
        return value.isValid() ? QVariant(value.toInt()) : QVariant(QMetaType::fromType<int>());
    case FieldType::Boolean:
        if (pg) return value.isValid() ? QVariant(value.toBool()) : QVariant(QMetaType::fromType<bool>());
        return value.isValid() ? QVariant(value.toBool() ? 1 : 0) : QVariant(QMetaType::fromType<int>());
    case FieldType::DateTime: {
        if (!value.isValid()) return QVariant(QMetaType::fromType<QString>());
        const QString text = isoText(value.toDouble());
        if (text.isEmpty()) throw DatabaseError(QStringLiteral("A date outside the years 1 to 9999 cannot be stored."));
        return text;
    }
    }
    return value;
}

// Rows are read through here value by value: a value already of the field's type is passed on as it is,
// and the drivers' 64-bit integers are taken as they are held, without Qt's general conversion.
QVariant DatabaseBackend::fromStored(FieldType type, QVariant value) const {
    if (value.isNull()) return type == FieldType::DateTime ? QVariant(zt::datetime::kNoReturnDate) : QVariant();
    const QMetaType held = value.metaType();
    const qlonglong *wide = held == QMetaType::fromType<qlonglong>() ? static_cast<const qlonglong *>(value.constData()) : nullptr;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (held == QMetaType::fromType<QString>()) {
            if (static_cast<const QString *>(value.constData())->isEmpty()) return {};
            return value;
        } else {
            QString text = value.toString();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (held == QMetaType::fromType<int>()) return value;
        if (wide) return static_cast<int>(*wide);
        return value.toInt();
    case FieldType::Boolean:
        if (held == QMetaType::fromType<bool>()) return value;
        if (wide) return *wide != 0;
        return value.toBool();
    case FieldType::DateTime: {
        // PostgreSQL's come as milliseconds (selectColumn; the driver gives a count above zero unsigned),
        // SQLite's as the stored text.
        if (wide) return zt::datetime::fromMsSinceEpoch(*wide);
        if (held == QMetaType::fromType<qulonglong>())
            return zt::datetime::fromMsSinceEpoch(static_cast<std::int64_t>(*static_cast<const qulonglong *>(value.constData())));
        const std::optional<std::int64_t> ms =
            held == QMetaType::fromType<QString>() ? isoMs(*static_cast<const QString *>(value.constData())) : std::nullopt;
        // No date of the years 1 to 9999 (see comparedColumn).
        if (!ms) return zt::datetime::kNoReturnDate;
        return zt::datetime::fromMsSinceEpoch(*ms);
    }
    }
    return value;
}

}  // namespace zt::db
