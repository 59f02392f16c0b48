// What a Single User client maps: the PostgreSQL client library and the TLS, Kerberos and LDAP libraries
// it brings cost some 5 MB of resident memory, which an office on an SQLite file never uses. A program of
// its own: a test that opened a PostgreSQL connection in the same process would have loaded them.

#include "DatabaseTestBackends.h"

#include "db/Database.h"
#include "db/Table.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QStringList mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList paths;
    if (!maps.open(QIODevice::ReadOnly)) return paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && !paths.contains(QString::fromUtf8(line.mid(slash)))) paths << QString::fromUtf8(line.mid(slash));
    }
    return paths;
}

}  // namespace

TEST(LoadedLibrariesTest, AnSqliteOfficeLeavesThePostgresLibraryUnloaded) {
    zt::testing::SqliteBackend backend;
    ASSERT_TRUE(backend.prepare().isEmpty());
    zt::db::TDatabase db;
    db.Open(backend.params);
    zt::db::TableDef def{QStringLiteral("item"), {{QStringLiteral("Name"), zt::db::FieldType::String, 20}}, {}};
    db.EnsureTable(def);
    zt::db::TTable table(&db);
    table.SetTableName(QStringLiteral("item"));
    table.AddField(QStringLiteral("Name"), zt::db::FieldType::String, 20);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("one"));
    table.Post();
    table.Refresh();
    ASSERT_TRUE(db.ServerUp());
    EXPECT_TRUE(db.CheckConnection());

    const QStringList loaded = mappedLibraries();
    ASSERT_FALSE(loaded.filter(QStringLiteral("libQt6Sql")).isEmpty()) << "the process's maps were not read";
    EXPECT_TRUE(loaded.filter(QStringLiteral("/libpq.so")).isEmpty()) << loaded.filter(QStringLiteral("/libpq.so")).join(' ').toStdString();
}
