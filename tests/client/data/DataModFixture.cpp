/*
 * Gives each parameterised test a fresh office database with its client tables made: a SQLite file
 * under the test's own XDG data home, or a new database on one PostgreSQL cluster that all tests
 * share. SetUp also sets process-wide state (English formats, upper-case short names, a fixed
 * clock), and TearDown puts the clock, the formats and the directories back. Rows are seeded
 * through plain TTable components whose columns come from the schema's table definitions. The data
 * module is built only when a test calls openDataMod, so seeded rows are in place before the
 * module reads them.
 */
#include "DataModFixture.h"

#include "app/StartUp.h"
#include "data/DatabaseSchema.h"
#include "PostgresCluster.h"

#include "datetime/FormatSettings.h"
#include "db/Table.h"

using namespace zt::db;
using namespace zt::datetime;

namespace zt::testing {

namespace {

// One cluster for the whole program; each test gets a database of its own on it.
PostgresCluster &cluster() {
    // A function-local static, so the cluster starts on the first PostgreSQL test and stays up
    // until the program exits; SQLite-only runs never start it.
    static PostgresCluster instance;
    return instance;
}

// Adds every column the schema defines for the table, so seeded or read tables match the stored
// layout whatever columns a test touches.
void addColumns(TTable &table, const TDatabase &db, const QString &name) {
    const TableDef *def = db.tableDef(name);
    ASSERT_NE(def, nullptr) << name.toStdString();
    for (const ColumnDef &c : def->columns) table.AddField(c.name, c.type, c.size);
}

}  // namespace

// Gives the instantiated test names a suffix of "Sqlite" or "Postgres".
std::string backendName(const ::testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

void DataModTest::SetUp() {
    dirs_ = std::make_unique<ScopedXdgDirs>();
    setFormatSettings(FormatSettings::english(true));
    UpperCaseShortNames();
    setClockForTesting(EncodeDate(2026, 12, 11) + EncodeTime(12, 3, 40));  // a Friday
    if (GetParam() == Backend::Sqlite) {
        params_.backend = Backend::Sqlite;
        // The path lies under the scoped data home, and dirs_ is new for each test, so each SQLite
        // test starts on a file of its own.
        params_.sqlitePath = dirs_->dataHome() + QStringLiteral("/zentary/zentary.db");
    } else {
        // When the cluster failed to start, every PostgreSQL test fails here with the cluster's
        // own error text.
        ASSERT_TRUE(cluster().running()) << cluster().error().toStdString();
        // Counts across the whole run, so the databases are named datamod1, datamod2 and so on,
        // and no two tests share one.
        static int next = 0;
        const QString name = QStringLiteral("datamod%1").arg(++next);
        ASSERT_TRUE(cluster().createDatabase(name)) << cluster().error().toStdString();
        params_.backend = Backend::Postgres;
        params_.host = cluster().socketDir();
        params_.port = cluster().port();
        params_.databaseName = name;
    }
    db_ = std::make_unique<TDatabase>();
    db_->Open(params_);
    // The client tables are made on the fixture's connection before any test seeds rows into them.
    CreateClientTables(*db_);
}

void DataModTest::TearDown() {
    // The module was built on db_'s pointer, so it goes before the connection is closed and freed.
    dm_.reset();
    if (db_) db_->Close();
    db_.reset();
    setClockForTesting(std::nullopt);
    setFormatSettings(FormatSettings::fromLocale(QLocale::system()));
    dirs_.reset();
}

void DataModTest::insertRows(const QString &table, const std::vector<QVariantMap> &rows, TDatabase *db) {
    // A null db means the fixture's own connection; tests pass a secondConnection to act as
    // another client.
    if (!db) db = db_.get();
    TTable t(db);
    t.SetTableName(table);
    addColumns(t, *db, table);
    t.Open();
    for (const QVariantMap &row : rows) {
        t.Append();
        // Sets only the columns named in the map; the others keep whatever Append gives them.
        for (auto it = row.begin(); it != row.end(); ++it) t.FieldByName(it.key())->SetValue(it.value());
        t.Post();
    }
}

QVariantList DataModTest::storedColumn(const QString &table, const QString &index, const QString &column) {
    TTable t(db_.get());
    t.SetTableName(table);
    t.SetIndexName(index);
    addColumns(t, *db_, table);
    t.Open();
    QVariantList values;
    for (t.First(); !t.Eof(); t.Next()) values << t.FieldByName(column)->Value();
    return values;
}

TDataMod &DataModTest::openDataMod() {
    // The callback gets each table's number as it opens, so opened_ shows how far construction got
    // when a table fails.
    dm_ = std::make_unique<TDataMod>(db_.get(), nullptr, [this](int n) { opened_.push_back(n); });
    return *dm_;
}

std::unique_ptr<TDatabase> DataModTest::secondConnection() {
    auto other = std::make_unique<TDatabase>();
    // Uses the same params_, so it reaches the same SQLite file or the same PostgreSQL database as
    // db_.
    other->Open(params_);
    CreateClientTables(*other);
    return other;
}

QVariantMap DataModTest::employee(int key, const QString &first, const QString &last, const QString &status,
                                  TDateTime stamped, int updatedBy, const QVariantMap &more) {
    QVariantMap row{{"EmpKey", key},
                    {"EmpFirstName", first},
                    {"EmpLastName", last},
                    {"EmpStatus", status},
                    {"EmpReturn", kNoReturnDate},
                    {"EmpLastUpdatedDate", stamped},
                    {"EmpLastUpdatedBy", updatedBy},
                    {"EmpLunchDuration", 30},
                    {"EmpBreakDuration", 15},
                    {"EmpArrivalTime", EncodeTime(8, 30)},
                    {"EmpShowTime", true}};
    // Keys in more replace a default or add a column the defaults leave out.
    for (auto it = more.begin(); it != more.end(); ++it) row[it.key()] = it.value();
    return row;
}

}  // namespace zt::testing
