// A user's libpq variables, set to values that each break a connection to the tests' cluster, do not reach
// it once the test mains have put the user's environment aside: the cluster starts (initdb, postgres,
// createdb, psql), psql's session has the server's defaults, and the client's own connection opens.
#include "PostgresCluster.h"
#include "TestEnvironment.h"
#include "UserEnvironment.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <vector>

#include <pwd.h>
#include <unistd.h>

using zt::testing::ScopedEnvironmentVariable;

namespace {

struct Hostile {
    const char *name;
    const char *value;
};

// Each of these alone makes libpq connect elsewhere, as another login, or not at all.
const Hostile kHostile[] = {
    {"PGUSER", "someoneelse"},
    {"PGSERVICE", "nothere"},
    {"PGSSLMODE", "require"},
    {"PGHOST", "/nonexistent"},
    {"PGHOSTADDR", "192.0.2.1"},
    {"PGPORT", "1"},
    {"PGDATABASE", "nothere"},
    {"PGPASSWORD", "wrong"},
    {"PGOPTIONS", "-c search_path=nowhere -c DateStyle=SQL,DMY"},
    {"PGAPPNAME", "someone's tool"},
    {"PGTARGETSESSIONATTRS", "standby"},
    {"PGREQUIREPEER", "nobody"},
    {"PGGSSENCMODE", "require"},
    {"PGCHANNELBINDING", "require"},
    {"PGCLIENTENCODING", "LATIN1"},
    {"PGDATESTYLE", "German"},
    {"PGTZ", "Pacific/Chatham"},
    {"PGCONNECT_TIMEOUT", "1"},
};

QString loginName() {
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

TEST(UserEnvironment, HostileLibpqVariablesDoNotReachTheTestsCluster) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // A service file that names the service, so that PGSERVICE finds a wrong one rather than none.
    const QString serviceFile = elsewhere.filePath("pg_service.conf");
    QFile service(serviceFile);
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[nothere]\nhost=/nonexistent\nport=1\nuser=someoneelse\n");
    service.close();

    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> variables;
    for (const Hostile &h : kHostile) variables.push_back(std::make_unique<ScopedEnvironmentVariable>(h.name, h.value));
    const QByteArray serviceFileName = QFile::encodeName(serviceFile);
    variables.push_back(std::make_unique<ScopedEnvironmentVariable>("PGSERVICEFILE", serviceFileName.constData()));

    zt::testing::IgnoreUserEnvironment();

    zt::testing::PostgresCluster cluster;
    ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
    EXPECT_EQ(cluster.psql("zentary", "SELECT concat_ws('|', current_user, current_database(), "
                                      "current_setting('search_path'), current_setting('DateStyle'), "
                                      "current_setting('application_name'))"),
              loginName() + "|zentary|\"$user\", public|ISO, MDY|psql");
    EXPECT_TRUE(cluster.error().isEmpty()) << cluster.error().toStdString();

    zt::db::ConnectionParams params;
    params.backend = zt::db::Backend::Postgres;
    params.host = cluster.socketDir();
    params.port = cluster.port();
    zt::db::TDatabase database;
    EXPECT_NO_THROW(database.Open(params));
    EXPECT_TRUE(database.Connected());
}

}  // namespace
