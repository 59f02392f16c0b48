// The office database as several workstations share it: the real ztserver brings PostgreSQL up in a
// throwaway folder, and the clients log in over the network with logins of their own, none of them the
// database's owner. As root the database runs as the "postgres" user, since ztserver refuses root.

#include "ChildProcess.h"
#include "data/DatabaseSchema.h"

#include "db/Table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace zt::db;
using namespace zt::testing;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 60s;  // a guard against a hang (the first start runs initdb), never the expected time

// One office server for the whole suite: its first start is the slow part.
class OfficeServer {
public:
    OfficeServer() {
        bool available = false;
        user_ = DatabaseUser(available);
        if (!available) {
            error_ = "run as root, and there is no \"postgres\" user to run the database";
            return;
        }
        port_ = FreePort();
        WriteFile(folder_.file("ztserver.conf"),
                  "data = data\nlisten = 127.0.0.1\nport = " + std::to_string(port_) + "\n");
        GiveTo(folder_.path(), user_);
        server_ = std::make_unique<ChildProcess>(
            ChildOptions{{ZT_SERVER, folder_.file("ztserver.conf")}, {}, {}, folder_.file("output"), user_});
        if (!server_->started() ||
            !WaitUntil(kPatience, [&] { return server_->running() && psql("SELECT 1"); })) {
            error_ = "ztserver did not come up: " + ReadFile(folder_.file("output"));
            return;
        }
        // Two workstations of the office and a login outside it.
        if (!psql("CREATE ROLE desk_a LOGIN PASSWORD 'a-secret' IN ROLE zentary_users; "
                  "CREATE ROLE desk_b LOGIN PASSWORD 'b-secret' IN ROLE zentary_users; "
                  "CREATE ROLE visitor LOGIN PASSWORD 'v-secret'"))
            error_ = "cannot add the logins: " + ReadFile(folder_.file("psql.out"));
    }

    ~OfficeServer() {
        if (server_ && server_->running()) {
            server_->signal(SIGTERM);
            server_->waitFor(kPatience);
        }
        server_.reset();
        // PostgreSQL's helpers live in sessions of their own; its immediate shutdown takes them down.
        const std::string pidFile = ReadFile(folder_.file("data/postmaster.pid"));
        if (!pidFile.empty()) kill(std::stoi(pidFile), SIGQUIT);
    }

    const std::string &error() const { return error_; }

    // A client of the office database over the network, logged in by password.
    std::unique_ptr<TDatabase> login(const char *name, const char *password) {
        ConnectionParams params;
        params.backend = Backend::Postgres;
        params.host = QStringLiteral("127.0.0.1");
        params.port = port_;
        ScopedVariable userVariable("PGUSER", name), passwordVariable("PGPASSWORD", password);
        auto db = std::make_unique<TDatabase>();
        db->Open(params);
        return db;
    }

private:
    // libpq's environment names the login for the one connection being opened.
    class ScopedVariable {
    public:
        ScopedVariable(const char *name, const char *value)
            : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
            qputenv(name, value);
        }
        ~ScopedVariable() { had_ ? qputenv(name_, saved_) : qunsetenv(name_); }

    private:
        const char *name_;
        QByteArray saved_;
        bool had_;
    };

    // The database's owner over the data folder's socket.
    bool psql(const std::string &sql) {
        return RunPsql(ZT_PG_BINDIR, folder_.file("data"), port_, sql, folder_.file("psql.out"), user_, kPatience)
                   .exitStatus == 0;
    }

    TempFolder folder_;
    std::optional<std::string> user_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
    std::string error_;
};

std::unique_ptr<TTable> openTable(TDatabase &db, const QString &name, const QString &index = QString()) {
    const TableDef *def = db.tableDef(name);
    auto t = std::make_unique<TTable>(&db);
    t->SetTableName(name);
    t->SetIndexName(index);
    for (const ColumnDef &c : def->columns) t->AddField(c.name, c.type, c.size);
    t->Open();
    return t;
}

class SharedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new OfficeServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->error().empty()) << server_->error(); }

    static OfficeServer *server_;
};

OfficeServer *SharedDatabase::server_ = nullptr;

TEST_F(SharedDatabase, TablesOneLoginCreatesAreReadAndWrittenByAnother) {
    auto a = server_->login("desk_a", "a-secret");
    ASSERT_NO_THROW(CreateClientTables(*a)) << "a login that does not own the database creates the tables";
    auto b = server_->login("desk_b", "b-secret");
    ASSERT_NO_THROW(CreateClientTables(*b));

    // Every table and its row ids: the second login adds a row, changes it and deletes it again.
    for (const TableDef &def : ClientTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        auto table = openTable(*b, def.name);
        const int rows = table->RecordCount();
        table->Append();
        table->Post();
        ASSERT_EQ(table->RecordCount(), rows + 1);
        table->Edit();
        table->Post();
        table->Delete();
        EXPECT_EQ(table->RecordCount(), rows);
        EXPECT_EQ(openTable(*a, def.name)->RecordCount(), rows) << "the first login sees the same rows";
    }

    // The master record the first login wrote, changed by the second.
    auto master = openTable(*b, kMasterTable);
    ASSERT_EQ(master->RecordCount(), 1);
    master->Edit();
    master->FieldByName(QStringLiteral("EmpNext"))->SetAsInteger(2);
    master->Post();

    // An employee the second login adds; its lock keeps the first login out until it posts.
    auto employeesB = openTable(*b, kEmployeeTable, QStringLiteral("Key"));
    employeesB->Append();
    employeesB->FieldByName(QStringLiteral("EmpLastName"))->SetAsString(QStringLiteral("Lovelace"));
    employeesB->FieldByName(QStringLiteral("EmpKey"))->SetAsInteger(1);
    employeesB->Post();
    auto employeesA = openTable(*a, kEmployeeTable, QStringLiteral("Key"));
    ASSERT_TRUE(employeesA->FindKey({1}));

    employeesB->Edit();
    employeesB->FieldByName(QStringLiteral("EmpFirstName"))->SetAsString(QStringLiteral("Ada"));
    try {
        employeesA->Edit();
        ADD_FAILURE() << "the first login edits a row the second holds";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::RecordLocked) << e.what();
    }
    employeesB->Post();
    employeesA->Refresh();
    employeesA->Edit();
    EXPECT_EQ(employeesA->FieldByName(QStringLiteral("EmpFirstName"))->AsString(), QStringLiteral("Ada"));
    employeesA->Cancel();

    auto masterA = openTable(*a, kMasterTable);
    EXPECT_EQ(masterA->FieldByName(QStringLiteral("EmpNext"))->AsInteger(), 2);
}

// Not even from the server machine itself: the server lets in no login but the group's over the network.
TEST_F(SharedDatabase, ALoginOutsideTheOfficeGroupCannotReadTheBoard) {
    auto a = server_->login("desk_a", "a-secret");
    CreateClientTables(*a);
    try {
        server_->login("visitor", "v-secret");
        ADD_FAILURE() << "the visitor was let in";
    } catch (const DatabaseError &error) {
        EXPECT_NE(std::string(error.what()).find("no pg_hba.conf entry"), std::string::npos) << error.what();
    }
}

// A table that the office's tables did not have yet (a newer version's), created by whichever login comes
// first: every login of the group then writes it, and the others' tables stay writable too.
TEST_F(SharedDatabase, ALaterTableIsCreatedByAnotherLogin) {
    auto a = server_->login("desk_a", "a-secret");
    CreateClientTables(*a);
    auto b = server_->login("desk_b", "b-secret");
    b->SetTableUsers(kTableUsersRole);
    const TableDef later{QStringLiteral("later"), {{QStringLiteral("N"), FieldType::Integer, 0}}, {}};
    ASSERT_NO_THROW(b->EnsureTable(later));
    a->DefineTable(later);
    auto table = openTable(*a, QStringLiteral("later"));
    table->Append();
    table->FieldByName(QStringLiteral("N"))->SetAsInteger(1);
    EXPECT_NO_THROW(table->Post());
}

}  // namespace
