// The own status's costs on the real board window, with an employee logged on.
//
//   presence_bench rest [seconds]   the client at rest, watching the board with the real activity library
//                                   loaded (needs an X server): the CPU time it used over 60 seconds (or the
//                                   number given, at most 600) as a share of one core, and the main thread's
//                                   wake-ups. The minute tick is the only timer it should have.
//   presence_bench hotkey [count]   a status change by hot key, from the key event to the row stored at the
//                                   server with its lock released, against one plain UPDATE of the row, in
//                                   turns, on PostgreSQL (a throwaway cluster) and SQLite; medians of 200 turns
//                                   or the number given.
//
// Run: xvfb-run -a build/bench/presence_bench rest; build/bench/presence_bench hotkey

#include "BenchUsage.h"
#include "accounts/Logon.h"
#include "accounts/PasswordCoder.h"
#include "activity/ActivityLibrary.h"
#include "board/MainForm.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "db/Database.h"
#include "hotkeys/HotKeyValue.h"
#include "hotkeys/test/TestHotKeys.h"
#include "PostgresCluster.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::uint16_t kCtrlAltL = zt::hotkeys::kHotKeyCtrl | zt::hotkeys::kHotKeyAlt | 'L';
constexpr std::uint16_t kCtrlAltD = zt::hotkeys::kHotKeyCtrl | zt::hotkeys::kHotKeyAlt | 'D';

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long mainThreadSwitches() {
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    long count = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            count += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    return count;
}

// The seeded office of twenty, the board window over it, and Anna Berg (key 1) logged on with her keys.
struct Board {
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    zt::hotkeys::TTestHotKeys *keys = nullptr;

    bool open(bool realLibrary) {
        database = std::make_unique<zt::db::TDatabase>();
        OpenClientDatabase(*database);
        SeedOffice(*database, ThreeGroups(), TwentyEmployees(), zt::datetime::Now());
        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        auto testKeys = std::make_unique<zt::hotkeys::TTestHotKeys>();
        keys = testKeys.get();
        form->SetHotKeys(std::move(testKeys));
        if (!realLibrary) form->SetActivityLibrary(std::make_unique<zt::activity::TActivityLibrary>(nullptr, QString()));
        form->LogonAtFirstActivation = false;
        form->show();
        form->OnAppActivate(nullptr);
        const QString name = DataMod->TableEmpEmpLastName->AsString() + ", " + DataMod->TableEmpEmpFirstName->AsString();
        DataMod->TableEmp->Edit();
        DataMod->TableEmp->FieldByName("EmpHotKeyLunch")->SetAsInteger(kCtrlAltL);
        DataMod->TableEmp->FieldByName("EmpHotKeyDesk")->SetAsInteger(kCtrlAltD);
        // With a password of her own, the logon asks for none.
        DataMod->TableEmpEmpPassword->SetAsString(EncodePassword(QStringLiteral("bench"), DataMod->TableEmpEmpKey->AsInteger()));
        DataMod->TableEmp->Post();
        if (FindEmployeeByName(name) < 1) return false;
        if (realLibrary) {
            PerformLogon(name);
        } else {
            // Without an X server there is no activity library, which an employee logon needs: the
            // window's own-status routines run alike with the mirrors and keys set up by hand.
            DataMod->FUserName = name;
            DataMod->FUserKey = DataMod->TableEmpEmpKey->AsInteger();
            form->RefreshMyStatus();
            form->RegisterHotKeys();
        }
        return DataMod->FUserKey > 0;
    }
    ~Board() {
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
    }
};

int rest(int seconds) {
    zt::testing::ScopedXdgDirs dirs;  // never the user's own settings or database
    Board board;
    if (!board.open(true) || !board.form->IdleHooksLoaded()) {
        std::fprintf(stderr, "presence_bench: no employee logon with the activity library (an X server?)\n");
        return 1;
    }
    QCoreApplication::processEvents();
    const double cpuBefore = cpuMs();
    const long switchesBefore = mainThreadSwitches();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, [] { qApp->exit(0); });
    qApp->exec();
    const double cpu = cpuMs() - cpuBefore;
    const double elapsed = double(wall.elapsed());
    const long switches = mainThreadSwitches() - switchesBefore;
    std::printf("client at rest, %d s: CPU %.1f ms = %.4f %% of one core (target below 0.1 %%); main thread woken %ld times "
                "(minute ticks in that time: %d)\n",
                seconds, cpu, 100.0 * cpu / elapsed, switches, seconds / 60 + 1);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void hotKeyFor(const char *backend, int count, const std::function<QSqlDatabase()> &plainConnection) {
    Board board;
    if (!board.open(false)) {
        std::fprintf(stderr, "presence_bench: the office did not open on %s\n", backend);
        return;
    }
    QSqlDatabase plain = plainConnection();
    const int key = DataMod->FUserKey;
    std::vector<double> hotKey, update;
    for (int i = 0; i < count; ++i) {
        const QString want = i % 2 == 0 ? QStringLiteral("Lunch") : QStringLiteral("Desk");
        QElapsedTimer t;
        t.start();
        board.keys->Press(i % 2 == 0 ? kCtrlAltL : kCtrlAltD);
        while (DataMod->FMyStatus != want) QCoreApplication::processEvents(QEventLoop::AllEvents);
        hotKey.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        QSqlQuery q(plain);
        q.prepare(QStringLiteral("UPDATE employee SET \"EmpRemark\" = ? WHERE \"EmpKey\" = ?"));
        q.addBindValue(QStringLiteral("r%1").arg(i));
        q.addBindValue(key);
        if (!q.exec()) std::fprintf(stderr, "presence_bench: the plain UPDATE failed\n");
        update.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double h = median(hotKey), u = median(update);
    std::printf("%-10s hot-key status change %.3f ms, plain UPDATE %.3f ms, ratio %.1f (medians of %d)\n", backend, h, u,
                u > 0 ? h / u : 0, count);
}

int hotKeys(int count) {
    {
        zt::testing::ScopedXdgDirs dirs;
        hotKeyFor("SQLite", count, [] {
            // The same file through a connection of its own, after the client's statements.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain-sqlite"));
            db.setDatabaseName(zt::db::TDatabase::Default()->params().sqlitePath);
            db.open();
            return db;
        });
    }
    zt::testing::PostgresCluster &cluster = zt::testing::SharedPostgresCluster();
    if (!cluster.running()) {
        std::fprintf(stderr, "presence_bench: no PostgreSQL: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    zt::testing::ScopedXdgDirs dirs;
    RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, QStringLiteral("TCP/IP"));
    RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, cluster.serverName());
    hotKeyFor("PostgreSQL", count, [&cluster] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("plain-postgres"));
        db.setHostName(cluster.socketDir());
        db.setPort(cluster.port());
        db.setDatabaseName(QStringLiteral("zentary"));
        db.open();
        return db;
    });
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const char *const usage =
        "presence_bench rest [seconds (1-600, default 60)] | hotkey [count (2-5000, default 200)]\n"
        "  rest: the client's CPU at rest under xvfb-run -a; hotkey: a status change by hot key against a plain UPDATE";
    if (AnswersHelp(argc, argv, usage)) return 0;
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool atRest = mode == "rest";
    if (!atRest && mode != "hotkey") return UsageError(usage, "presence_bench: name rest or hotkey");
    if (argc > 3) return UsageError(usage, "presence_bench: two arguments at most");
    std::string error;
    const std::optional<int> n = argc < 3 ? (atRest ? 60 : 200)
                                          : atRest ? NumberArgument("the seconds", argv[2], 1, 600, error)
                                                   : NumberArgument("the count", argv[2], 2, 5000, error);
    if (!n) return UsageError(usage, "presence_bench: " + error);
    zt::ui::TApplication app(argc, argv);
    zt::ui::MessageBoxRecorder boxes;  // a box would wait for a user who is not there
    return atRest ? rest(*n) : hotKeys(*n);
}
