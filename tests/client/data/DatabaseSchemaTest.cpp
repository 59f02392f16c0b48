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

TYPED_TEST(SchemaTest, AHolidayDayAndAGroupNameAreTakenOnce) {
    auto db = this->connect();
    CreateClientTables(*db);
    struct Case {
        QString table, index, keyField;
        QVariant key;
        QString otherField;
        QVariant first, second;
    };
    const Case cases[] = {
        {kHolidayTable, QStringLiteral("Primary"), QStringLiteral("Day"), zt::datetime::EncodeDate(2026, 12, 25),
         QStringLiteral("HolidayName"), QStringLiteral("Christmas"), QStringLiteral("Christmas Day")},
        {kGroupTable, QStringLiteral("Primary"), QStringLiteral("GroupName"), QStringLiteral("Sales"),
         QStringLiteral("GroupKey"), 1, 2},
    };
    for (const Case &c : cases) {
        auto t = openTable(db.get(), defOf(c.table), c.index);
        auto append = [&](const QVariant &other) {
            t->Append();
            t->FieldByName(c.keyField)->SetValue(c.key);
            t->FieldByName(c.otherField)->SetValue(other);
            t->Post();
        };
        append(c.first);
        try {
            append(c.second);
            ADD_FAILURE() << c.table.toStdString() << ": a second row with the same key was stored";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Table %1 already has a record with the same %2.").arg(c.table, c.keyField));
        }
        t->Cancel();
        auto other = this->connect();
        CreateClientTables(*other);
        auto read = openTable(other.get(), defOf(c.table), c.index);
        EXPECT_EQ(read->RecordCount(), 1) << c.table.toStdString();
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
