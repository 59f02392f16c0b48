// The board's refresh after another client changed an employee (the employee table re-read with its
// calculated fields, its filter and the tables those read) against one plain query that fetches the same
// rows with their Office numbers, and the minute's tick with nothing changed (no row read, the status
// calculated again) against that refresh, for 1,000 and 10,000 employees on both backends. Prints Google
// Benchmark's table, then refresh time / plain query time and tick time / refresh time per size and
// backend timed in turns (the targets' figures), then the ratios of the table's medians, which show where
// a refresh's time goes.
//
// Run: build/bench/board_refresh_bench   (PostgreSQL runs on a throwaway cluster of its own; each figure of
// the table is the median of five runs unless --benchmark_repetitions says otherwise; with
// --benchmark_filter the figure timed in turns is left out)

#include "BenchUsage.h"
#include "BenchOffice.h"
#include "data/DatabaseSchema.h"
#include "data/DataMod.h"
#include "status/StatusRules.h"
#include "TestEnvironment.h"

#include "datetime/DateTime.h"
#include "db/Database.h"
#include "db/Table.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <string_view>
#include <utility>
#include <map>
#include <memory>

using namespace zt::db;
using namespace zt::bench;
using namespace zt::datetime;

namespace {

// An office of n employees, each with an Office and a Mobile phone and one membership, in various states.
void seed(TDatabase &db, int n) {
    const TDateTime today = Today();
    std::vector<QVariantMap> employees, phones, memberships, groups;
    for (int g = 1; g <= 5; ++g) groups.push_back({{"GroupKey", g}, {"GroupName", QStringLiteral("Group %1").arg(g)}});
    for (int key = 1; key <= n; ++key) {
        const int updater = key % 3 == 0 ? 0 : key % 3 == 1 ? key : (key % n) + 1;
        employees.push_back({{"EmpKey", key},
                             {"EmpFirstName", QStringLiteral("F%1").arg(key * 7919 % n, 5, 10, QLatin1Char('0'))},
                             {"EmpLastName", QStringLiteral("L%1").arg(key, 5, 10, QLatin1Char('0'))},
                             {"EmpStatus", kStatusNames[key % 6]},
                             {"EmpReturn", key % 2 ? kNoReturnDate : today + EncodeTime(15, 30)},
                             {"EmpRemark", QStringLiteral("remark %1").arg(key)},
                             {"EmpLastUpdatedDate", key % 4 ? today + EncodeTime(9, key % 60) : today - 1},
                             {"EmpLastUpdatedBy", updater},
                             {"EmpShowTime", key % 2 == 0},
                             {"EmpLunchDuration", 30},
                             {"EmpBreakDuration", 15},
                             {"EmpEMail", QStringLiteral("e%1@example.org").arg(key)}});
        phones.push_back({{"PhoneEmpKey", key}, {"PhoneType", "Office"}, {"PhoneNum", QString::number(1000 + key)}});
        phones.push_back({{"PhoneEmpKey", key}, {"PhoneType", "Mobile"}, {"PhoneNum", QString::number(9000 + key)}});
        memberships.push_back({{"EmpKey", key}, {"GroupKey", key % 5 + 1}});
    }
    db.EnsureTable(defOf(kEmployeeTable), employees);
    db.EnsureTable(defOf(kPhoneTable), phones);
    db.EnsureTable(defOf(kEmpGroupTable), memberships);
    db.EnsureTable(defOf(kGroupTable), groups);
    CreateClientTables(db);
}

struct Office {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TDataMod> dm;
    QString plainConnection;
};

// Closed before the application object goes.
std::map<std::pair<Backend, int>, Office> offices;

Office &office(Backend backend, int n) {
    Office &o = offices[{backend, n}];
    if (o.dm) return o;
    const QString name = QStringLiteral("bench_%1_%2").arg(backendName(backend)).arg(n).toLower();
    o.plainConnection = QStringLiteral("plain-") + name;
    const ConnectionParams params = benchDatabase(backend, name, o.plainConnection);
    o.db = std::make_unique<TDatabase>();
    o.db->Open(params);
    seed(*o.db, n);
    o.dm = std::make_unique<TDataMod>(o.db.get());
    openOrExit(QSqlDatabase::database(o.plainConnection, false));
    return o;
}

// The data module ready for the minute's refresh: opened, and refreshed once already, as the board is from
// its second minute on.
TDataMod &readyBoard(Backend backend, int n) {
    TDataMod &dm = *office(backend, n).dm;
    dm.TableEmp->Refresh();
    return dm;
}

// Kept out of line so that an instruction count (valgrind --tool=callgrind --toggle-collect='*refreshBoard*')
// sees one refresh and nothing else.
[[gnu::noinline]] void refreshBoard(TDataMod &dm) { dm.TableEmp->Refresh(); }

// Another client changes an employee's remark, so that the board's next refresh reads the employees again.
bool changeEmployee(Backend backend, int n, QString &error) {
    static int change = 0;
    QSqlQuery q(QSqlDatabase::database(office(backend, n).plainConnection));
    if (q.exec(QStringLiteral("UPDATE \"employee\" SET \"EmpRemark\" = 'change %1' WHERE \"EmpKey\" = 1").arg(++change)))
        return true;
    error = q.lastError().text();
    return false;
}

// Another client changes an employee, a phone and a membership: the board's next refresh reads every
// table it shows again (a full refresh).
bool changeEverything(Backend backend, int n, QString &error) {
    static int change = 0;
    if (!changeEmployee(backend, n, error)) return false;
    QSqlQuery q(QSqlDatabase::database(office(backend, n).plainConnection));
    ++change;
    for (const QString &sql : {QStringLiteral("UPDATE \"phone\" SET \"PhoneNum\" = '%1' WHERE \"PhoneEmpKey\" = 1 AND "
                                              "\"PhoneType\" = 'Mobile'"),
                               QStringLiteral("UPDATE \"empgroup\" SET \"GroupKey\" = %1 %% 5 + 1 WHERE \"EmpKey\" = 1")}) {
        if (!q.exec(sql.arg(change))) {
            error = q.lastError().text();
            return false;
        }
    }
    return true;
}

void BoardRefresh(benchmark::State &state, Backend backend, int n) {
    TDataMod &dm = readyBoard(backend, n);
    TDatabase &db = *office(backend, n).db;
    QString error;
    std::uint64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!changeEmployee(backend, n, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        db.ResetTraffic();
        state.ResumeTiming();
        refreshBoard(dm);
        rows = db.Traffic().rowsRead;
    }
    if (dm.TableEmp->ShownRecordCount() != n) state.SkipWithError("the board lost rows");
    state.counters["rows"] = static_cast<double>(rows);
}

// The minute's tick with nothing changed at the server: no row is read, and of the calculated fields only
// the status, which moves with the clock, is calculated again.
void BoardTickUnchanged(benchmark::State &state, Backend backend, int n) {
    TDataMod &dm = readyBoard(backend, n);
    TDatabase &db = *office(backend, n).db;
    db.ResetTraffic();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        refreshBoard(dm);
        ++ticks;
    }
    if (db.Traffic().rowsRead != 0) state.SkipWithError("a tick with nothing changed read rows");
    state.counters["round_trips"] = ticks ? static_cast<double>(db.Traffic().roundTrips) / static_cast<double>(ticks) : 0;
}

// The same refresh with the calculated fields left empty: what the table layer's reads cost on their own.
void BoardRefreshWithoutCalc(benchmark::State &state, Backend backend, int n) {
    TDataMod &dm = readyBoard(backend, n);
    auto calc = std::exchange(dm.TableEmp->OnCalcFields, nullptr);
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        if (!changeEmployee(backend, n, error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.ResumeTiming();
        dm.TableEmp->Refresh();
    }
    dm.TableEmp->OnCalcFields = std::move(calc);
    dm.TableEmp->Refresh();
}

// The refresh after another client changed a phone: the Office numbers' table is read again as well.
void BoardRefreshAfterPhoneChange(benchmark::State &state, Backend backend, int n) {
    TDataMod &dm = readyBoard(backend, n);
    QSqlDatabase plain = QSqlDatabase::database(office(backend, n).plainConnection);
    int change = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QSqlQuery q(plain);
        if (!q.exec(QStringLiteral("UPDATE \"phone\" SET \"PhoneNum\" = '%1' WHERE \"PhoneEmpKey\" = 1 AND "
                                   "\"PhoneType\" = 'Office'").arg(++change))) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            return;
        }
        state.ResumeTiming();
        refreshBoard(dm);
    }
}

// Runs the query and reads every value of every row, as a table component does. Returns the rows read,
// or -1 with the error.
int readAll(QSqlDatabase &db, const QString &sql, QString &error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        error = q.lastError().text();
        return -1;
    }
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

void RunQuery(benchmark::State &state, Backend backend, int n, const QString &sql) {
    QSqlDatabase plain = QSqlDatabase::database(office(backend, n).plainConnection);
    int rows = 0;
    QString error;
    for (auto _ : state) {
        rows = readAll(plain, sql, error);
        if (rows < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows"] = rows;
}

// Every column of a table, with its date-times read in the form the table component reads them: PostgreSQL's
// as whole milliseconds (the driver's own form, a QDateTime, would cost the plain query far more than the
// table component pays), SQLite's as their text.
QString columnsOf(Backend backend, const QString &table, const QString &prefix) {
    QStringList columns{prefix + QStringLiteral("\"zt_row_id\"")};
    for (const ColumnDef &c : defOf(table).columns) {
        const QString name = prefix + QLatin1Char('"') + c.name + QLatin1Char('"');
        columns << (c.type == FieldType::DateTime && backend == Backend::Postgres
                        ? QStringLiteral("CAST(date_part('epoch', %1) * 1000 AS bigint)").arg(name)
                        : name);
    }
    return columns.join(QStringLiteral(", "));
}

// The board's rows with their Office numbers, in the board's order.
QString plainSql(Backend backend) {
    return QStringLiteral("SELECT %1, p.\"PhoneNum\" FROM \"employee\" e LEFT JOIN \"phone\" p ON p.\"PhoneEmpKey\" = "
                          "e.\"EmpKey\" AND p.\"PhoneType\" = 'Office' ORDER BY e.\"EmpFirstName\", e.\"EmpLastName\"")
        .arg(columnsOf(backend, kEmployeeTable, QStringLiteral("e.")));
}

void PlainQuery(benchmark::State &state, Backend backend, int n) { RunQuery(state, backend, n, plainSql(backend)); }


// Where a refresh's time goes: one table component alone re-reading a table (no calculated fields, no
// filter), beside the plain query that reads the same rows in the same order.
// Each refresh follows a change of one row, so that the table is read again.
struct TableRead {
    const char *table, *index, *orderBy, *change;
};
const TableRead kTableReads[] = {
    {"employee", "FirstName", "\"EmpFirstName\", \"EmpLastName\"",
     "UPDATE \"employee\" SET \"EmpRemark\" = 'read %1' WHERE \"EmpKey\" = 2"},
    {"phone", "", "\"PhoneEmpKey\", \"PhoneType\"",
     "UPDATE \"phone\" SET \"PhoneNum\" = '%1' WHERE \"PhoneEmpKey\" = 2 AND \"PhoneType\" = 'Mobile'"}};

void TableReadRefresh(benchmark::State &state, Backend backend, int n, TableRead read) {
    Office &o = office(backend, n);
    TTable table(o.db.get());
    table.SetTableName(QString::fromLatin1(read.table));
    table.SetIndexName(QString::fromLatin1(read.index));
    if (!*read.index) table.SetIndexFieldNames(QStringLiteral("PhoneEmpKey;PhoneType"));
    for (const ColumnDef &c : defOf(QString::fromLatin1(read.table)).columns) table.AddField(c.name, c.type, c.size);
    table.Open();
    QSqlQuery change(QSqlDatabase::database(o.plainConnection));
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!change.exec(QString::fromLatin1(read.change).arg(++changes))) {
            state.SkipWithError(qPrintable(change.lastError().text()));
            break;
        }
        state.ResumeTiming();
        table.Refresh();
    }
    state.counters["rows"] = table.RecordCount();
}

void TableReadQuery(benchmark::State &state, Backend backend, int n, TableRead read) {
    RunQuery(state, backend, n,
             QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                 .arg(columnsOf(backend, QString::fromLatin1(read.table), QString()), read.table, read.orderBy));
}

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions, the median stands for the run.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
    const char *const usage =
        "board_refresh_bench [--benchmark_filter=<regex>] [other --benchmark_* options of Google Benchmark]\n"
        "  times the board refresh and the unchanged tick against plain queries, on SQLite and a throwaway PostgreSQL cluster";
    if (AnswersHelp(argc, argv, usage)) return 0;
    // This runs on shared machines: unless told otherwise, each figure is the median of five runs, taken in
    // random order, so that a slow spell of the machine does not fall on one side of a ratio.
    std::vector<char *> args(argv, argv + argc);
    bool repetitionsGiven = false, filtered = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven = repetitionsGiven || std::string_view(argv[i]).starts_with("--benchmark_repetitions");
        filtered = filtered || std::string_view(argv[i]).starts_with("--benchmark_filter");
    }
    char repetitions[] = "--benchmark_repetitions=5", interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(interleaving);
    }
    int argCount = static_cast<int>(args.size());
    benchmark::Initialize(&argCount, args.data());
    if (benchmark::ReportUnrecognizedArguments(argCount, args.data())) return UsageError(usage, "");
    zt::testing::ScopedXdgDirs dirs;  // the data module reads settings: never the user's
    QCoreApplication app(argc, argv);
    setClockForTesting(EncodeDate(2026, 12, 11) + EncodeTime(12, 3, 40));

    std::vector<std::pair<std::string, std::string>> pairs;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (int n : {1000, 10000}) {
            const std::string suffix = std::string("/") + backendName(backend) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(("BoardRefresh" + suffix).c_str(), BoardRefresh, backend, n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("PlainQuery" + suffix).c_str(), PlainQuery, backend, n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BoardTickUnchanged" + suffix).c_str(), BoardTickUnchanged, backend, n)
                ->Unit(benchmark::kMillisecond);
            pairs.emplace_back("BoardTickUnchanged" + suffix, "BoardRefresh" + suffix);
            benchmark::RegisterBenchmark(("Breakdown/BoardRefreshWithoutCalc" + suffix).c_str(),
                                         BoardRefreshWithoutCalc, backend, n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Breakdown/BoardRefreshAfterPhoneChange" + suffix).c_str(),
                                         BoardRefreshAfterPhoneChange, backend, n)
                ->Unit(benchmark::kMillisecond);
            pairs.emplace_back("Breakdown/BoardRefreshAfterPhoneChange" + suffix, "PlainQuery" + suffix);
            pairs.emplace_back("Breakdown/BoardRefreshWithoutCalc" + suffix, "PlainQuery" + suffix);
            for (const TableRead &read : kTableReads) {
                const std::string name = std::string("/") + read.table + suffix;
                benchmark::RegisterBenchmark(("Breakdown/TableRefresh" + name).c_str(), TableReadRefresh, backend, n,
                                             read)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("Breakdown/Query" + name).c_str(), TableReadQuery, backend, n, read)
                    ->Unit(benchmark::kMillisecond);
                pairs.emplace_back("Breakdown/TableRefresh" + name, "Breakdown/Query" + name);
            }
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!filtered) {
        std::printf("\nboard refresh / plain query, timed in turns (target: at most 2.0)\n");
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (int n : {1000, 10000}) {
                TDataMod &dm = readyBoard(backend, n);
                QSqlDatabase plain = QSqlDatabase::database(office(backend, n).plainConnection);
                QString error;
                const QString sql = plainSql(backend);
                const Paired ratio = pairedRatio([&] { refreshBoard(dm); }, [&] { readAll(plain, sql, error); }, 31,
                                                 [&] { changeEmployee(backend, n, error); });
                std::printf("  %-8s %6d employees   %5.2f   (middle half %.2f to %.2f)\n", backendName(backend), n,
                            ratio.median, ratio.low, ratio.high);
            }
        }
        std::printf("\nno-change tick / refresh, timed in turns (target: at most 0.10 of a full refresh)\n");
        for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
            for (int n : {1000, 10000}) {
                TDataMod &dm = readyBoard(backend, n);
                QString error;
                const Paired full = pairedRatio([&] { refreshBoard(dm); }, [&] { refreshBoard(dm); }, 31, {},
                                                [&] { changeEverything(backend, n, error); });
                const Paired employees = pairedRatio([&] { refreshBoard(dm); }, [&] { refreshBoard(dm); }, 31, {},
                                                     [&] { changeEmployee(backend, n, error); });
                std::printf("  %-8s %6d employees   full refresh %5.3f (middle half %.3f to %.3f)   after an employee's "
                            "change %5.3f (%.3f to %.3f)\n",
                            backendName(backend), n, full.median, full.low, full.high, employees.median, employees.low,
                            employees.high);
            }
        }
    }
    std::printf("\ntable component / plain query, medians of separate runs (where the time goes)\n");
    for (const auto &[refresh, plain] : pairs) {
        const auto r = reporter.times.find(refresh), p = reporter.times.find(plain);
        if (r == reporter.times.end() || p == reporter.times.end() || p->second <= 0) continue;
        std::printf("  %-40s %6.2f\n", refresh.c_str(), r->second / p->second);
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    for (auto &[key, o] : offices) {
        o.dm.reset();
        o.db.reset();
        QSqlDatabase::removeDatabase(o.plainConnection);
    }
    offices.clear();
    return 0;
}
