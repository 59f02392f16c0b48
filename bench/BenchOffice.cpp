/*
 * Shared helpers for the database benchmarks: one PostgreSQL cluster built on first use, lookup of
 * a client table's definition, a new benchmark database with an extra plain Qt connection, and
 * paired timing of two operations. benchDatabase only registers the plain connection, and
 * openOrExit opens it afterwards. pairedRatio calls secondsPerRun for both sides each round.
 */
#include "BenchOffice.h"

#include "data/DatabaseSchema.h"
#include "PostgresCluster.h"

#include <QElapsedTimer>
#include <QSqlError>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zt::bench {

using zt::db::Backend;

const char *backendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }

zt::testing::PostgresCluster &cluster() {
    // A function-local static: built on the first call, shared by every later caller, and
    // destroyed at program exit.
    static zt::testing::PostgresCluster instance;
    return instance;
}

const zt::db::TableDef &defOf(const QString &name) {
    for (const zt::db::TableDef &def : ClientTableDefs()) {
        if (def.name == name) return def;
    }
    std::fprintf(stderr, "no table %s\n", qPrintable(name));
    std::abort();
}

zt::db::ConnectionParams benchDatabase(Backend backend, const QString &name, const QString &plainConnection) {
    zt::db::ConnectionParams params;
    params.backend = backend;
    if (backend == Backend::Sqlite) {
        // For name "bench_sqlite_1000" this gives "<XDG_DATA_HOME>/bench_sqlite_1000.db".
        params.sqlitePath = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/%1.db").arg(name);
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), plainConnection);
        plain.setDatabaseName(params.sqlitePath);
        return params;
    }
    // createDatabase is tried only when the cluster runs; either failure ends the process with
    // status 1.
    if (!cluster().running() || !cluster().createDatabase(name)) {
        std::fprintf(stderr, "no PostgreSQL: %s\n", qPrintable(cluster().error()));
        std::exit(1);
    }
    params.host = cluster().socketDir();
    params.port = cluster().port();
    params.databaseName = name;
    QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), plainConnection);
    plain.setHostName(params.host);
    plain.setPort(params.port);
    plain.setDatabaseName(name);
    return params;
}

void openOrExit(QSqlDatabase plain) {
    if (plain.open()) return;
    std::fprintf(stderr, "plain connection: %s\n", qPrintable(plain.lastError().text()));
    std::exit(1);
}

double secondsPerRun(const std::function<void()> &op, const std::function<void()> &prepare) {
    QElapsedTimer timer;
    qint64 timed = 0;
    int runs = 0;
    // A do-while, so op runs at least once even when one run exceeds 0.1 s. Only op is summed: at
    // 30 ms per op, four runs make 120 ms and the result is 0.03 s.
    do {
        if (prepare) prepare();
        timer.start();
        op();
        timed += timer.nsecsElapsed();
        ++runs;
    } while (timed < 100'000'000);
    return static_cast<double>(timed) / 1e9 / runs;
}

Paired pairedRatio(const std::function<void()> &first, const std::function<void()> &second, int rounds,
                   const std::function<void()> &prepareFirst, const std::function<void()> &prepareSecond) {
    std::vector<double> ratios, firsts, seconds;
    for (int round = 0; round < rounds; ++round) {
        double a, b;
        // Swapping which side goes first each round keeps a steady drift from always favouring one
        // side.
        if (round % 2 == 0) {
            a = secondsPerRun(first, prepareFirst);
            b = secondsPerRun(second, prepareSecond);
        } else {
            b = secondsPerRun(second, prepareSecond);
            a = secondsPerRun(first, prepareFirst);
        }
        ratios.push_back(a / b);
        firsts.push_back(a);
        seconds.push_back(b);
    }
    // Each vector is sorted on its own, so the two time medians need not come from the round of
    // the median ratio.
    for (auto *v : {&ratios, &firsts, &seconds}) std::sort(v->begin(), v->end());
    // With 31 rounds the indices are 15, 7 and 23. rounds must be at least 1, or these index empty
    // vectors.
    return {ratios[ratios.size() / 2], ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4],
            firsts[firsts.size() / 2], seconds[seconds.size() / 2]};
}

}  // namespace zt::bench
