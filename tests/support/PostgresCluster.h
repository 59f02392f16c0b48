#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder (as the "postgres" user when the
// tests run as root), a server listening only on a Unix socket in that folder on a free port, trust
// authentication for the current login name (and any other), the group role "zentary_users" and a database
// "zentary". The server is stopped when the object goes, and also when the test program dies (it gets a
// signal when its parent ends).

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

namespace zt::testing {

// What a load benchmark asks beyond the tests' cluster: TCP on a loopback address, more connections.
struct PostgresClusterOptions {
    QString listenAddress;  // empty: the Unix socket only
    int maxConnections = 40;
};

class PostgresCluster {
public:
    explicit PostgresCluster(const PostgresClusterOptions &options = {});
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    // Empty when the cluster runs; otherwise why not (no PostgreSQL installed, initdb failed, ...).
    const QString &error() const { return error_; }
    bool running() const { return error_.isEmpty(); }

    QString socketDir() const;
    // The postmaster's process id (0 when it is not running): its children are the server's processes.
    qint64 serverPid() const;
    int port() const { return port_; }
    // The client's server name setting for this cluster: "Zentary@<socket folder>:<port>".
    QString serverName() const;
    // Creates another database (the "zentary" one exists already); false with error() set on failure.
    bool createDatabase(const QString &name);
    // Runs SQL through psql on a database; returns its standard output ("" with error() set on failure).
    QString psql(const QString &database, const QString &sql);

    void stop();

private:
    bool run(const QString &program, const QStringList &args, QString *output = nullptr);
    void start();

    PostgresClusterOptions options_;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> server_;
    QString binDir_;
    QString error_;
    int port_ = 0;
    bool asPostgres_ = false;
    unsigned uid_ = 0, gid_ = 0;
};

// One cluster for the whole test program, started at first use and stopped when the tests end.
PostgresCluster &SharedPostgresCluster();

}  // namespace zt::testing
