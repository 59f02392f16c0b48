#pragma once
// What the database benchmarks share: the throwaway PostgreSQL cluster, the office's databases with a
// plain connection beside the data module's, and the timing of two operations in turns.

#include "db/Database.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace zt::testing {
class PostgresCluster;
}

namespace zt::bench {

const char *backendName(zt::db::Backend backend);
zt::testing::PostgresCluster &cluster();
// The client's definition of a table; the benchmark ends when there is none.
const zt::db::TableDef &defOf(const QString &name);

// The data module's connection to a new database `name` on the backend (an SQLite file in XDG_DATA_HOME,
// or a database of the cluster), and a plain connection `plainConnection` to the same database, not open
// yet. The benchmark ends when the cluster is not there.
zt::db::ConnectionParams benchDatabase(zt::db::Backend backend, const QString &name, const QString &plainConnection);
// Opens the plain connection, or ends the benchmark saying why.
void openOrExit(QSqlDatabase plain);

// The time per run of op over a tenth of a second; prepare, when given, runs before each op and is not timed.
double secondsPerRun(const std::function<void()> &op, const std::function<void()> &prepare = {});

// The machine's speed drifts over seconds, which moves the medians of separate runs apart: the two are timed
// in turns of a tenth of a second, many rounds, alternating which goes first, and the figure is the median
// of the rounds' ratios, with the middle half's ends.
struct Paired {
    double median, low, high, first, second;  // ratios first / second; the medians of each side's times
};
Paired pairedRatio(const std::function<void()> &first, const std::function<void()> &second, int rounds,
                   const std::function<void()> &prepareFirst = {}, const std::function<void()> &prepareSecond = {});

}  // namespace zt::bench
