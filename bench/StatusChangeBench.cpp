// An employee's change of their own status, as the board makes it: the own row into edit state under its
// record lock, the status and its defaults (return time, last change) set, the post that writes the row and
// releases the lock, with the data module's detail and lookup tables told of it. Against one plain UPDATE
// of the same row on a connection of its own, in the same run, on PostgreSQL (a throwaway cluster) and on
// SQLite. Prints Google Benchmark's table, then per backend the round trips of one status change (the
// first, which prepares its statements, and the ones after it; target: at most 3), the rows it read, and
// status change time / plain UPDATE time timed in turns.
//
// Run: build/bench/status_change_bench   (with --benchmark_filter the figures timed in turns are left out)

#include "BenchUsage.h"
#include "BenchOffice.h"
#include "data/DatabaseSchema.h"
#include "data/DataMod.h"
#include "data/EmployeeEdit.h"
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

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

using namespace zt::db;
using namespace zt::bench;
using namespace zt::datetime;

namespace {

constexpr int kEmployees = 1000;
constexpr int kOwnKey = 1;

QString firstName(int key) { return QStringLiteral("F%1").arg(key, 5, 10, QLatin1Char('0')); }
QString lastName(int key) { return QStringLiteral("L%1").arg(key, 5, 10, QLatin1Char('0')); }

// An office of employees, each with two phones and a group.
void seed(TDatabase &db) {
    const TDateTime today = Today();
    std::vector<QVariantMap> employees, phones, memberships, groups;
    for (int g = 1; g <= 5; ++g) groups.push_back({{"GroupKey", g}, {"GroupName", QStringLiteral("Group %1").arg(g)}});
    for (int key = 1; key <= kEmployees; ++key) {
        employees.push_back({{"EmpKey", key},
                             {"EmpFirstName", firstName(key)},
                             {"EmpLastName", lastName(key)},
                             {"EmpStatus", kStatusNames[key % 6]},
                             {"EmpReturn", kNoReturnDate},
                             {"EmpLastUpdatedDate", today + EncodeTime(9, key % 60)},
                             {"EmpLastUpdatedBy", key},
                             {"EmpShowTime", true},
                             {"EmpLunchDuration", 30},
                             {"EmpBreakDuration", 15}});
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
    int changes = 0;
};

// Closed before the application object goes.
std::map<Backend, Office> offices;

Office &office(Backend backend) {
    Office &o = offices[backend];
    if (o.dm) return o;
    const QString name = QStringLiteral("status_bench_%1").arg(backendName(backend)).toLower();
    o.plainConnection = QStringLiteral("plain-") + name;
    const ConnectionParams params = benchDatabase(backend, name, o.plainConnection);
    o.db = std::make_unique<TDatabase>();
    o.db->Open(params);
    seed(*o.db);
    o.dm = std::make_unique<TDataMod>(o.db.get());
    o.dm->FUserKey = kOwnKey;
    o.dm->FUserName = lastName(kOwnKey) + QStringLiteral(", ") + firstName(kOwnKey);
    openOrExit(QSqlDatabase::database(o.plainConnection, false));
    return o;
}

// The own row current, as the board has it when a hot key arrives.
bool toOwnRow(TDataMod &dm) {
    return dm.TableEmp->IndexName() == kEmpIndexFirstName ? dm.TableEmp->FindKey({firstName(kOwnKey), lastName(kOwnKey)})
                                                          : dm.TableEmp->FindKey({lastName(kOwnKey), firstName(kOwnKey)});
}

// One status change of the own row, to the next of the selectable statuses.
[[gnu::noinline]] void changeOwnStatus(Office &o) {
    TDataMod &dm = *o.dm;
    DataMod = &dm;  // the program's one data module, which the edit routines work on
    const QString status = kSelectableStatuses[++o.changes % kSelectableStatuses.size()];
    EditEmployeeRow();
    try {
        dm.TableEmpEmpStatus->SetAsString(status);
        dm.ApplyStatusDefaults(status, true, false);
        PostEmployeeRow();
    } catch (...) {
        if (dm.TableEmp->State() != dsBrowse) dm.TableEmp->Cancel();
        throw;
    }
}

// The same row's status, return time and last change written by one UPDATE, nothing else asked.
bool plainUpdate(Office &o, QString &error) {
    const QString status = kSelectableStatuses[++o.changes % kSelectableStatuses.size()];
    const bool pg = o.db->backend() == Backend::Postgres;
    QSqlQuery q(QSqlDatabase::database(o.plainConnection));
    if (q.exec(QStringLiteral("UPDATE \"employee\" SET \"EmpStatus\" = '%1', \"EmpReturn\" = NULL, \"EmpLastUpdatedDate\" = "
                              "%2, \"EmpLastUpdatedBy\" = %3 WHERE \"EmpKey\" = %3")
                   .arg(status, pg ? QStringLiteral("LOCALTIMESTAMP(3)") : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now')"))
                   .arg(kOwnKey)))
        return true;
    error = q.lastError().text();
    return false;
}

void StatusChange(benchmark::State &state, Backend backend) {
    Office &o = office(backend);
    if (!toOwnRow(*o.dm)) {
        state.SkipWithError("the own row is not on the board");
        return;
    }
    changeOwnStatus(o);  // the first prepares what the others run again
    o.db->ResetTraffic();
    std::uint64_t changes = 0;
    for (auto _ : state) {
        changeOwnStatus(o);
        ++changes;
    }
    const ServerTraffic traffic = o.db->Traffic();
    state.counters["round_trips"] = changes ? static_cast<double>(traffic.roundTrips) / static_cast<double>(changes) : 0;
    state.counters["rows"] = changes ? static_cast<double>(traffic.rowsRead) / static_cast<double>(changes) : 0;
}

void PlainUpdate(benchmark::State &state, Backend backend) {
    Office &o = office(backend);
    QString error;
    for (auto _ : state) {
        if (!plainUpdate(o, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}


}  // namespace

int main(int argc, char **argv) {
    const char *const usage =
        "status_change_bench [--benchmark_filter=<regex>] [other --benchmark_* options of Google Benchmark]\n"
        "  times the own status change against a plain UPDATE, on a throwaway PostgreSQL cluster and SQLite";
    if (AnswersHelp(argc, argv, usage)) return 0;
    bool filtered = false;
    for (int i = 1; i < argc; ++i) filtered = filtered || std::string_view(argv[i]).starts_with("--benchmark_filter");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return UsageError(usage, "");
    zt::testing::ScopedXdgDirs dirs;  // the data module reads settings: never the user's
    QCoreApplication app(argc, argv);
    setClockForTesting(EncodeDate(2026, 12, 11) + EncodeTime(12, 3, 40));
    for (Backend backend : {Backend::Postgres, Backend::Sqlite}) {
        const std::string suffix = std::string("/") + backendName(backend);
        benchmark::RegisterBenchmark(("StatusChange" + suffix).c_str(), StatusChange, backend)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PlainUpdate" + suffix).c_str(), PlainUpdate, backend)->Unit(benchmark::kMicrosecond);
    }
    // The first status change of a connection prepares the statements that the ones after it run again.
    std::map<Backend, std::pair<ServerTraffic, ServerTraffic>> firstAndNext;
    if (!filtered) {
        for (Backend backend : {Backend::Postgres, Backend::Sqlite}) {
            Office &o = office(backend);
            if (!toOwnRow(*o.dm)) {
                std::fprintf(stderr, "%s: the own row is not on the board\n", backendName(backend));
                return 1;
            }
            o.db->ResetTraffic();
            changeOwnStatus(o);
            firstAndNext[backend].first = o.db->Traffic();
            o.db->ResetTraffic();
            changeOwnStatus(o);
            firstAndNext[backend].second = o.db->Traffic();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    if (!filtered) {
        std::printf("\nround trips of one status change (target: at most 3), and status change / plain UPDATE, timed in turns\n");
        for (Backend backend : {Backend::Postgres, Backend::Sqlite}) {
            Office &o = office(backend);
            const auto &[first, next] = firstAndNext[backend];
            QString error;
            const Paired ratio = pairedRatio([&] { changeOwnStatus(o); }, [&] { plainUpdate(o, error); }, 21);
            std::printf("  %-8s round trips: first %llu, then %llu (rows read %llu; plain UPDATE 1)   status change %.0f us, "
                        "plain UPDATE %.0f us, ratio %.2f (middle half %.2f to %.2f)%s\n",
                        backendName(backend), static_cast<unsigned long long>(first.roundTrips),
                        static_cast<unsigned long long>(next.roundTrips), static_cast<unsigned long long>(next.rowsRead),
                        ratio.first * 1e6, ratio.second * 1e6, ratio.median, ratio.low, ratio.high,
                        error.isEmpty() ? "" : qPrintable(QStringLiteral("   plain UPDATE failed: ") + error));
        }
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    for (auto &[backend, o] : offices) {
        o.dm.reset();
        o.db.reset();
        QSqlDatabase::removeDatabase(o.plainConnection);
    }
    offices.clear();
    return 0;
}
