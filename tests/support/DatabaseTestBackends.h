#pragma once
// The two database backends as type parameters of a typed test: each gives a fresh, empty database per
// test and the connection parameters for as many clients of it as the test opens.
//   SQLite: a file in a temporary folder.
//   PostgreSQL: a new database on the program's throwaway cluster (SharedPostgresCluster).
// Header only: include it from test programs that link zt_db.

#include "PostgresCluster.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

namespace zt::testing {

struct SqliteBackend {
    static constexpr zt::db::Backend kind = zt::db::Backend::Sqlite;
    QTemporaryDir dir;
    zt::db::ConnectionParams params;

    // Empty on success, else why the backend cannot be used.
    QString prepare() {
        params.backend = kind;
        params.sqlitePath = dir.path() + QStringLiteral("/test.db");
        return dir.isValid() ? QString() : QStringLiteral("no temporary folder");
    }
};

struct PostgresBackend {
    static constexpr zt::db::Backend kind = zt::db::Backend::Postgres;
    zt::db::ConnectionParams params;

    QString prepare() {
        PostgresCluster &cluster = SharedPostgresCluster();
        if (!cluster.running()) return cluster.error();
        static int counter = 0;
        params.backend = kind;
        params.host = cluster.socketDir();
        params.port = cluster.port();
        params.databaseName = QStringLiteral("test_%1").arg(++counter);
        if (!cluster.createDatabase(params.databaseName)) return cluster.error();
        return {};
    }
};

// Base of a typed fixture: SetUp prepares the backend (failing the test when it cannot), connect() opens
// one more client.
template <typename BackendT>
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString error = backend_.prepare();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    std::unique_ptr<zt::db::TDatabase> connect() {
        auto db = std::make_unique<zt::db::TDatabase>();
        db->Open(backend_.params);
        return db;
    }
    const zt::db::ConnectionParams &params() const { return backend_.params; }

    BackendT backend_;
};

struct BackendName {
    template <typename T>
    static std::string GetName(int) {
        return T::kind == zt::db::Backend::Sqlite ? "SQLite" : "PostgreSQL";
    }
};

using BothBackends = ::testing::Types<SqliteBackend, PostgresBackend>;

}  // namespace zt::testing
