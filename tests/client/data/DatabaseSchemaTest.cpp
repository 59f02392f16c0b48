// The office database as the client creates and opens it, on both backends.

#include "accounts/PasswordCoder.h"
#include "connection/DatabaseConnection.h"
#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"

#include "datetime/DateTime.h"
#include "db/Table.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace zt::db;

namespace {

template <typename BackendT>
class SchemaTest : public zt::testing::BackendTest<BackendT> {};

TYPED_TEST_SUITE(SchemaTest, zt::testing::BothBackends, zt::testing::BackendName);

// A table component with every column of the stored table, in the given order.
std::unique_ptr<TTable> openTable(TDatabase *db, const TableDef &def, const QString &index) {
    auto t = std::make_unique<TTable>(db);
    t->SetTableName(def.name);
    t->SetIndexName(index);
    for (const ColumnDef &c : def.columns) t->AddField(c.name, c.type, c.size);
    t->Open();
    return t;
}

const TableDef &defOf(const QString &name) {
    for (const TableDef &def : ClientTableDefs())
        if (def.name == name) return def;
    throw std::logic_error("no such table");
}

}  // namespace

TYPED_TEST(SchemaTest, CreatesTheSixTablesAndOneMasterRecordOnce) {
    auto a = this->connect();
    CreateClientTables(*a);
    auto b = this->connect();
    CreateClientTables(*b);  // a second client finds everything in place
    for (const QString &name : {kEmployeeTable, kEmpGroupTable, kGroupTable, kPhoneTable, kHolidayTable, kMasterTable})
        EXPECT_TRUE(b->TableExists(name)) << name.toStdString();

    auto master = openTable(b.get(), defOf(kMasterTable), QString());
    ASSERT_EQ(master->RecordCount(), 1);
    const QVariantMap expected = NewOfficeMasterRecord();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TField *field = master->FieldByName(it.key());
        EXPECT_EQ(field->Value(), field->normalize(it.value())) << it.key().toStdString();
    }
    EXPECT_EQ(master->FieldByName(QStringLiteral("EmpNext"))->AsInteger(), 1);
    EXPECT_EQ(master->FieldByName(QStringLiteral("GrpNext"))->AsInteger(), 1);
    EXPECT_TRUE(IsNoPassword(master->FieldByName(QStringLiteral("AdminPassword"))->AsString()));
    EXPECT_EQ(master->FieldByName(QStringLiteral("WorkDaysMask"))->AsInteger(), 65) << "Saturday and Sunday off";
}

TYPED_TEST(SchemaTest, EveryIndexOpensAndFieldsHoldTheirSizes) {
    auto db = this->connect();
    CreateClientTables(*db);
    for (const TableDef &def : ClientTableDefs())
        for (const IndexDef &index : def.indexes) EXPECT_NO_THROW(openTable(db.get(), def, index.name)) << def.name.toStdString();

    // The longest stored password form fits; a name longer than its field is cut, not refused.
    const QString stored = EncodePassword(QStringLiteral("secret"), 1);
    ASSERT_LE(stored.size(), kStoredPasswordSize);
    auto emp = openTable(db.get(), defOf(kEmployeeTable), QStringLiteral("LastName"));
    emp->Append();
    emp->FieldByName(QStringLiteral("EmpLastName"))->SetAsString(QStringLiteral("Featherstonehaugh-Smith"));
    emp->FieldByName(QStringLiteral("EmpPassword"))->SetAsString(stored);
    emp->FieldByName(QStringLiteral("EmpKey"))->SetAsInteger(1);
    emp->Post();
    auto other = this->connect();
    other->DefineTable(defOf(kEmployeeTable));
    auto read = openTable(other.get(), defOf(kEmployeeTable), QStringLiteral("Key"));
    ASSERT_TRUE(read->FindKey({1}));
    EXPECT_EQ(read->FieldByName(QStringLiteral("EmpLastName"))->AsString(), QStringLiteral("Featherstonehaugh-Smith").left(15));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("secret"), read->FieldByName(QStringLiteral("EmpPassword"))->AsString()));

    // The group table's name is a word of SQL: it is quoted like every other name.
    auto groups = openTable(db.get(), defOf(kGroupTable), QStringLiteral("Primary"));
    groups->Append();
    groups->FieldByName(QStringLiteral("GroupName"))->SetAsString(QStringLiteral("Sales"));
    groups->FieldByName(QStringLiteral("GroupKey"))->SetAsInteger(1);
    groups->Post();
    EXPECT_EQ(groups->RecordCount(), 1);
}

// Each key that is a row's identity is taken once, by the server's index: a second row with it is refused.
TYPED_TEST(SchemaTest, EachIdentityKeyIsTakenOnce) {
    auto db = this->connect();
    CreateClientTables(*db);
    struct Case {
        QString table, index;
        QVariantMap key;
        QString otherField;  // empty: the key is the whole row
        QVariant first, second;
        QString named;       // the key fields, as the refusal names them
    };
    const Case cases[] = {
        {kHolidayTable, QStringLiteral("Primary"), {{QStringLiteral("Day"), zt::datetime::EncodeDate(2026, 12, 25)}},
         QStringLiteral("HolidayName"), QStringLiteral("Christmas"), QStringLiteral("Christmas Day"), QStringLiteral("Day")},
        {kGroupTable, QStringLiteral("Primary"), {{QStringLiteral("GroupName"), QStringLiteral("Sales")}},
         QStringLiteral("GroupKey"), 1, 2, QStringLiteral("GroupName")},
        {kGroupTable, QStringLiteral("Key"), {{QStringLiteral("GroupKey"), 7}}, QStringLiteral("GroupName"),
         QStringLiteral("Support"), QStringLiteral("Admin"), QStringLiteral("GroupKey")},
        {kEmployeeTable, QStringLiteral("Key"), {{QStringLiteral("EmpKey"), 3}}, QStringLiteral("EmpLastName"),
         QStringLiteral("Lee"), QStringLiteral("Hall"), QStringLiteral("EmpKey")},
        {kEmpGroupTable, QStringLiteral("Primary"), {{QStringLiteral("EmpKey"), 3}, {QStringLiteral("GroupKey"), 7}},
         QString(), {}, {}, QStringLiteral("EmpKey, GroupKey")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " " + c.index.toStdString());
        auto t = openTable(db.get(), defOf(c.table), c.index);
        const int before = t->RecordCount();
        auto append = [&](const QVariant &other) {
            t->Append();
            for (auto it = c.key.begin(); it != c.key.end(); ++it) t->FieldByName(it.key())->SetValue(it.value());
            if (!c.otherField.isEmpty()) t->FieldByName(c.otherField)->SetValue(other);
            t->Post();
        };
        append(c.first);
        try {
            append(c.second);
            ADD_FAILURE() << "a second row with the same key was stored";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Table %1 already has a record with the same %2.").arg(c.table, c.named));
        }
        t->Cancel();
        auto other = this->connect();
        CreateClientTables(*other);
        auto read = openTable(other.get(), defOf(c.table), c.index);
        EXPECT_EQ(read->RecordCount(), before + 1);
    }
}

namespace {

// The office's tables as they were before their identity keys were unique.
std::vector<TableDef> plainKeyedDefs() {
    std::vector<TableDef> defs = ClientTableDefs();
    for (TableDef &def : defs)
        for (IndexDef &index : def.indexes)
            if (def.name != kHolidayTable && !(def.name == kGroupTable && index.name == QStringLiteral("Primary")))
                index.unique = false;
    return defs;
}

void appendRow(TDatabase &db, const QString &table, const QVariantMap &values) {
    auto t = openTable(&db, defOf(table), QString());
    t->Append();
    for (auto it = values.begin(); it != values.end(); ++it) t->FieldByName(it.key())->SetValue(it.value());
    t->Post();
}

}  // namespace

namespace {

// A database of its own for each case of a table.
ConnectionParams freshDatabase(const ConnectionParams &base, int n) {
    ConnectionParams params = base;
    if (params.backend == Backend::Sqlite) {
        params.sqlitePath = QFileInfo(base.sqlitePath).absolutePath() + QStringLiteral("/case%1.db").arg(n);
    } else {
        params.databaseName = base.databaseName + QStringLiteral("_case%1").arg(n);
        if (!zt::testing::SharedPostgresCluster().createDatabase(params.databaseName))
            throw std::runtime_error(zt::testing::SharedPostgresCluster().error().toStdString());
    }
    return params;
}

std::unique_ptr<TDatabase> openDatabase(const ConnectionParams &params) {
    auto db = std::make_unique<TDatabase>();
    db->Open(params);
    return db;
}

}  // namespace

// An office made before the keys were unique gets the unique indexes at its next start. Where one key is
// stored twice the start stops, naming the table and the key, and changes nothing: not even the tables
// before it in the list, whose keys are sound.
TYPED_TEST(SchemaTest, AnExistingOfficeGetsUniqueKeysUnlessOneIsStoredTwice) {
    // A row of each table whose key is to be unique (a group needs a name of its own for each row).
    auto sample = [](const QString &table, int key, const QString &name) {
        if (table == kEmployeeTable) return QVariantMap{{QStringLiteral("EmpKey"), key}};
        if (table == kEmpGroupTable) return QVariantMap{{QStringLiteral("EmpKey"), key}, {QStringLiteral("GroupKey"), 2}};
        return QVariantMap{{QStringLiteral("GroupKey"), key}, {QStringLiteral("GroupName"), name}};
    };
    struct Case {
        QString table;
        QString message;  // the key as the start names it
    };
    const Case cases[] = {
        {kEmployeeTable, QStringLiteral("Table employee holds more than one record with EmpKey = 4")},
        {kEmpGroupTable, QStringLiteral("Table empgroup holds more than one record with EmpKey = 4, GroupKey = 2")},
        {kGroupTable, QStringLiteral("Table group holds more than one record with GroupKey = 4")},
    };
    const QString keyed[] = {kEmployeeTable, kEmpGroupTable, kGroupTable};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const ConnectionParams params = freshDatabase(this->params(), ++n);
        auto old = openDatabase(params);
        for (const TableDef &def : plainKeyedDefs())
            old->EnsureTable(def, def.name == kMasterTable ? std::vector<QVariantMap>{NewOfficeMasterRecord()}
                                                           : std::vector<QVariantMap>{});
        appendRow(*old, c.table, sample(c.table, 4, QStringLiteral("Sales")));
        appendRow(*old, c.table, sample(c.table, 4, QStringLiteral("Support")));

        auto start = openDatabase(params);
        try {
            CreateClientTables(*start);
            ADD_FAILURE() << "the start went on";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Integrity) << "the start tells it apart from a server out of reach";
        }
        // Nothing changed: every other key still takes a second row.
        for (const QString &table : keyed) {
            if (table == c.table) continue;
            appendRow(*old, table, sample(table, 9, QStringLiteral("Admin")));
            EXPECT_NO_THROW(appendRow(*old, table, sample(table, 9, QStringLiteral("Board")))) << table.toStdString();
        }

        // Once the second rows are gone the next start makes the keys unique.
        for (const QString &table : keyed) {
            auto t = openTable(old.get(), defOf(table), QString());
            while (t->RecordCount() > 1) {
                t->Last();
                t->Delete();
            }
        }
        ASSERT_NO_THROW(CreateClientTables(*start));
        for (const QString &table : keyed) {
            auto t = openTable(start.get(), defOf(table), QString());
            t->First();
            const int key = t->FieldByName(table == kGroupTable ? QStringLiteral("GroupKey") : QStringLiteral("EmpKey"))->AsInteger();
            EXPECT_THROW(appendRow(*start, table, sample(table, key, QStringLiteral("Other"))), DatabaseError)
                << table.toStdString();
        }
    }
}

// A master record deleted by hand comes back at the next start with a new office's settings, its counters
// past the keys in use; one found set back is raised when its key is handed out (the data module's tests).
TYPED_TEST(SchemaTest, AMasterRecordDeletedByHandComesBackPastTheKeysInUse) {
    auto db = this->connect();
    CreateClientTables(*db);
    appendRow(*db, kEmployeeTable, {{QStringLiteral("EmpKey"), 12}});
    appendRow(*db, kEmployeeTable, {{QStringLiteral("EmpKey"), 5}});
    appendRow(*db, kGroupTable, {{QStringLiteral("GroupKey"), 3}, {QStringLiteral("GroupName"), QStringLiteral("Sales")}});
    {
        auto master = openTable(db.get(), defOf(kMasterTable), QString());
        master->Edit();
        master->FieldByName(QStringLiteral("DefLunch"))->SetAsInteger(45);
        master->Post();
        master->Delete();
    }
    auto next = this->connect();
    CreateClientTables(*next);
    CreateClientTables(*next);  // once
    auto master = openTable(next.get(), defOf(kMasterTable), QString());
    ASSERT_EQ(master->RecordCount(), 1);
    QVariantMap expected = NewOfficeMasterRecord();
    expected[QStringLiteral("EmpNext")] = 13;
    expected[QStringLiteral("GrpNext")] = 4;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const TField *field = master->FieldByName(it.key());
        EXPECT_EQ(field->Value(), field->normalize(it.value())) << it.key().toStdString();
    }
}

TEST(OpenClientDatabaseTest, OpensWhatTheMachineSettingsName) {
    zt::testing::PostgresCluster &cluster = zt::testing::SharedPostgresCluster();
    ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
    struct Case {
        QString protocol;  // empty: not set
        QString serverName;
        bool opens;
        Backend backend;
    };
    const Case cases[] = {
        {QString(), QString(), true, Backend::Sqlite},
        {QStringLiteral("Single User"), QStringLiteral("Zentary"), true, Backend::Sqlite},
        {QStringLiteral("TCP/IP"), cluster.serverName(), true, Backend::Postgres},
        {QStringLiteral("NetBIOS"), QStringLiteral("Zentary"), false, Backend::Sqlite},
        {QStringLiteral("IPX/SPX"), QStringLiteral("Zentary@host"), false, Backend::Sqlite},
    };
    for (const Case &c : cases) {
        zt::testing::ScopedXdgDirs dirs;
        if (!c.protocol.isNull()) {
            RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, c.protocol);
            RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, c.serverName);
        }
        TDatabase db;
        if (!c.opens) {
            EXPECT_THROW(OpenClientDatabase(db), DatabaseError) << c.protocol.toStdString();
            continue;
        }
        ASSERT_NO_THROW(OpenClientDatabase(db)) << c.protocol.toStdString();
        EXPECT_EQ(db.backend(), c.backend);
        EXPECT_EQ(TDatabase::Default(), &db);
        EXPECT_TRUE(db.TableExists(kMasterTable));
        if (c.backend == Backend::Sqlite) {
            EXPECT_EQ(DefaultDatabasePath(), dirs.dataHome() + QStringLiteral("/zentary/zentary.db"));
            EXPECT_TRUE(QFileInfo::exists(DefaultDatabasePath()));
        }
    }
    EXPECT_EQ(TDatabase::Default(), nullptr) << "a closed default database is forgotten";
}
