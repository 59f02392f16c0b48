/*
 * TDatabase owns the backend connection, a map of table definitions keyed by lower-cased name, the
 * TTables registered with it, and a process-wide default pointer. ConnectionFromSettings turns the
 * stored protocol and server name into ConnectionParams: a SQLite file for Single User, or a
 * Postgres host and port for TCP/IP. Each call that needs the server goes through backendImpl,
 * which throws a connection error when none is open. Table setup converts rows from field-name
 * maps into the backend's stored values in column order. A failed commit or a rollback makes every
 * registered table forget its change count.
 */
#include "db/Database.h"

#include "db/DatabaseBackend.h"
#include "db/Field.h"
#include "db/Table.h"

#include <algorithm>

namespace zt::db {

namespace {
// Set by SetDefault and cleared when that database is destroyed.
TDatabase *g_default = nullptr;
}

ConnectionParams ConnectionFromSettings(const QString &protocol, const QString &serverName,
                                        const QString &singleUserPath) {
    ConnectionParams params;
    if (protocol == QStringLiteral("Single User")) {
        params.backend = Backend::Sqlite;
        // Single User ignores the server name.
        params.sqlitePath = singleUserPath;
        return params;
    }
    if (protocol == QStringLiteral("NetBIOS") || protocol == QStringLiteral("IPX/SPX"))
        throw DatabaseError(QStringLiteral("The %1 protocol is not available on this system. Choose "
                                           "Single User or TCP/IP in the connection settings.")
                                .arg(protocol),
                            DatabaseError::Kind::Connection);
    if (protocol != QStringLiteral("TCP/IP"))
        throw DatabaseError(QStringLiteral("The database protocol \"%1\" is not known.").arg(protocol),
                            DatabaseError::Kind::Connection);

    const qsizetype at = serverName.indexOf(QLatin1Char('@'));
    // An address typed without the server's name before it is there, just not where it is looked for.
    const QString bare = serverName.trimmed();
    if (at < 0 && !bare.isEmpty() && bare.compare(QLatin1String("Zentary"), Qt::CaseInsensitive) != 0)
        throw DatabaseError(QStringLiteral("The server name \"%1\" is not of the form Zentary@ followed by the "
                                           "server's network address, such as Zentary@%1.")
                                .arg(bare),
                            DatabaseError::Kind::Connection);
    // The text before the first '@' is not compared; only what follows it is used.
    QString address = at < 0 ? QString() : serverName.mid(at + 1).trimmed();
    if (address.isEmpty())
        throw DatabaseError(QStringLiteral("The connection settings name no network address for TCP/IP: the server "
                                           "name is Zentary@ followed by the server's address, such as "
                                           "Zentary@192.168.1.5 or Zentary@server:5433."),
                            DatabaseError::Kind::Connection);
    params.backend = Backend::Postgres;
    // host, [v6 address], or a socket folder, each with an optional ":port".
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw DatabaseError(QStringLiteral("The network address \"%1\" is not valid.").arg(address),
                                DatabaseError::Kind::Connection);
        params.host = address.mid(1, close - 1);
        address = address.mid(close + 1);
        if (!address.isEmpty() && !address.startsWith(QLatin1Char(':')))
            throw DatabaseError(QStringLiteral("The network address \"%1\" is not valid.").arg(serverName.mid(at + 1)),
                                DatabaseError::Kind::Connection);
        address = address.mid(1);
    } else {
        const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
        bool digits = colon >= 0 && colon + 1 < address.size();
        for (qsizetype i = colon + 1; digits && i < address.size(); ++i) digits = address.at(i).isDigit();
        // A port is split off only when one colon is followed by digits alone. "server:5433"
        // splits; "fe80::1" and a socket folder stay whole as the host.
        if (digits && address.count(QLatin1Char(':')) == 1) {
            params.host = address.left(colon);
            address = address.mid(colon + 1);
        } else {
            params.host = address;
            address.clear();
        }
    }
    if (!address.isEmpty()) {
        bool ok = false;
        const int port = address.toInt(&ok);
        // Port text must parse as an int from 1 to 65535, so "0" or "99999" is refused.
        if (!ok || port <= 0 || port > 65535)
            throw DatabaseError(QStringLiteral("The port \"%1\" is not valid.").arg(address),
                                DatabaseError::Kind::Connection);
        params.port = port;
    }
    // "Zentary@:5433" reaches here: the port splits off and leaves an empty host.
    if (params.host.isEmpty())
        throw DatabaseError(QStringLiteral("The connection settings name no network address for TCP/IP."),
                            DatabaseError::Kind::Connection);
    return params;
}

TDatabase::TDatabase(QObject *parent) : QObject(parent) {}

TDatabase::~TDatabase() {
    Close();
    // Close has already closed the active tables. Every table still registered is then told,
    // walked over a copy in case it unregisters.
    for (TTable *table : std::vector<TTable *>(tables_)) table->databaseClosing();
    if (g_default == this) g_default = nullptr;
}

void TDatabase::Open(const ConnectionParams &params) {
    Close();
    // If the backend's constructor throws, backend_ stays empty from Close and params_ keeps the
    // old values.
    backend_ = std::make_unique<DatabaseBackend>(params);
    params_ = params;
}

void TDatabase::Close() {
    if (!backend_) return;
    // Active tables are closed while the backend still exists.
    for (TTable *table : std::vector<TTable *>(tables_))
        if (table->Active()) table->Close();
    backend_.reset();
}

bool TDatabase::Connected() const { return backend_ && backend_->isOpen(); }

bool TDatabase::CheckConnection() { return backend_ && backend_->ping(); }

bool TDatabase::ServerUp() { return backend_ && backend_->serverUp(); }

// Read from params_, which Close keeps, so it still answers after a close.
Backend TDatabase::backend() const { return params_.backend; }

const ConnectionParams &TDatabase::params() const { return params_; }

ServerTraffic TDatabase::Traffic() const { return backend_ ? backend_->traffic() : ServerTraffic{}; }

void TDatabase::ResetTraffic() {
    if (backend_) backend_->traffic() = {};
}

namespace {

// A row of column values as the backend stores them, in the order of the table's columns.
QVariantList storedRow(const DatabaseBackend &sql, const TableDef &def, const QVariantMap &row) {
    QVariantList values;
    for (const ColumnDef &c : def.columns) {
        // A missing key yields an invalid QVariant, which is passed to toStored like any other
        // value.
        QVariant value = row.value(c.name);
        // Cut like a field's value, so that both backends store the same text.
        if ((c.type == FieldType::String || c.type == FieldType::Memo) && value.isValid())
            value = StoredText(value.toString(), c.type == FieldType::String ? c.size : 0);
        values << sql.toStored(c.type, value);
    }
    // Keys the definition lacks are checked after the conversion and throw.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (!def.column(it.key()))
            throw DatabaseError(QStringLiteral("Table %1 has no field %2.").arg(def.name, it.key()));
    return values;
}

QStringList columnNames(const TableDef &def) {
    QStringList columns;
    for (const ColumnDef &c : def.columns) columns << c.name;
    return columns;
}

}  // namespace

bool TDatabase::EnsureTable(const TableDef &def, const std::vector<QVariantMap> &firstRows) {
    // Returns the single table's created flag.
    return EnsureTables({{def, firstRows}}).front();
}

std::vector<bool> TDatabase::EnsureTables(const std::vector<TableSetup> &tables) {
    DatabaseBackend &sql = backendImpl();
    std::vector<DatabaseBackend::TableSetup> setups;
    for (const TableSetup &table : tables) {
        DatabaseBackend::TableSetup setup{&table.def, {}, columnNames(table.def)};
        // All rows are converted before the backend is called, so an unknown field throws before
        // any table is made.
        for (const QVariantMap &row : table.firstRows) setup.rows.push_back(storedRow(sql, table.def, row));
        setups.push_back(std::move(setup));
    }
    std::vector<bool> created = sql.ensureTables(setups);
    // Definitions are recorded only after ensureTables returns; if it throws, none are recorded.
    for (const TableSetup &table : tables) DefineTable(table.def);
    return created;
}

bool TDatabase::InsertWhenEmpty(const QString &tableName, const std::function<QVariantMap()> &row) {
    const TableDef *def = tableDef(tableName);
    // The table must already be defined, through DefineTable or EnsureTables.
    if (!def) throw DatabaseError(QStringLiteral("Table %1 is not defined.").arg(tableName));
    DatabaseBackend &sql = backendImpl();
    // The row is built inside the backend's call, so row() runs only if the backend asks for it.
    return sql.insertWhenEmpty(def->name, [&] { return storedRow(sql, *def, row()); }, columnNames(*def));
}

std::optional<int> TDatabase::MaxValue(const QString &table, const QString &column) {
    return backendImpl().maxValue(table, column);
}

void TDatabase::SetTableUsers(const QString &role) { backendImpl().setTableUsers(role); }

// The key is lower-cased, so tableDef lookups ignore case; defining a name again replaces the old
// definition.
void TDatabase::DefineTable(const TableDef &def) { defs_[def.name.toLower()] = def; }

const TableDef *TDatabase::tableDef(const QString &tableName) const {
    auto it = defs_.find(tableName.toLower());
    return it == defs_.end() ? nullptr : &it->second;
}

bool TDatabase::TableExists(const QString &tableName) { return backendImpl().tableExists(tableName); }

void TDatabase::StartTransaction() { backendImpl().startTransaction(); }

void TDatabase::Commit() {
    try {
        backendImpl().commit();
    } catch (...) {
        // Counts are forgotten only when the commit throws, and the error is then passed on.
        forgetChangeCounts();
        throw;
    }
}

void TDatabase::Rollback() {
    // Does nothing outside a transaction or without a backend.
    if (!InTransaction()) return;
    forgetChangeCounts();
    backendImpl().rollback();
}

bool TDatabase::InTransaction() const { return backend_ && backend_->inTransaction(); }

// Counts read inside a transaction that did not commit may come back at the server with other changes.
void TDatabase::forgetChangeCounts() {
    for (TTable *table : tables_) table->forgetChangeCount();
}

TDatabase *TDatabase::Default() { return g_default; }

void TDatabase::SetDefault(TDatabase *database) { g_default = database; }

DatabaseBackend &TDatabase::backendImpl() {
    if (!backend_)
        throw DatabaseError(QStringLiteral("The database is not connected."), DatabaseError::Kind::Connection);
    return *backend_;
}

void TDatabase::registerTable(TTable *table) {
    // Duplicates are ignored, so one unregisterTable removes a table.
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
}

void TDatabase::unregisterTable(TTable *table) { std::erase(tables_, table); }

}  // namespace zt::db
