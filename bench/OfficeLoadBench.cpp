// The office under load: workstations, each a process of its own with its own TCP connection to a throwaway
// PostgreSQL cluster on 127.0.0.1, driving the data module's own routines as the board window calls them (the
// logon, the own status change by a pick, the In and Out change through the Your Status path with the row
// held while "the dialog" is open, the tick's refresh once a second). No window is made.
//
//   office_load_bench [--seconds N] [--workers N]     N seconds per phase (default 60), N workstations
//                                                      (default 100, at most 100)
//
// First ten administrators add the office's employees at once, each employee with a password of its own.
// Phase 1: every workstation logs on as its employee and runs; phase 2: the same again, with a third of the
// workstations killed by SIGKILL at random moments, half of those while their record lock is held. After
// each phase it prints the updates lost, the keys shared, the advisory locks left held, the server's CPU
// (its processes' utime+stime from /proc) and the median and 99th percentile of a tick and of a status
// change; phase 2 adds the survivors' failures and the killed rows' state. Exit status 1 when a check fails.
//
// Bounded: each workstation ends by itself after its run (and dies with this program); this program kills
// its children on every way out and removes its cluster.

#include "BenchUsage.h"
#include "accounts/Logon.h"
#include "accounts/PasswordCoder.h"
#include "data/DatabaseSchema.h"
#include "data/DataMod.h"
#include "data/EmployeeEdit.h"
#include "PostgresCluster.h"
#include "status/PresenceHooks.h"
#include "status/ReturnTime.h"
#include "status/StatusRules.h"
#include "TestEnvironment.h"

#include "datetime/DateTime.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Table.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zt::db;
using zt::datetime::TDateTime;

namespace {

constexpr int kMaxWorkers = 100;
constexpr int kSeeders = 10;
constexpr const char *kWorkerAppName = "zt-office-load-worker";  // how the checks tell the workers' sessions

// ---------------------------------------------------------------------------------------------------------
// The children, killed on every way out of this program.

constexpr int kMaxChildren = kMaxWorkers + kSeeders + 8;
std::atomic<pid_t> g_children[kMaxChildren];
volatile std::sig_atomic_t g_abort = 0;

void killChildren() {
    for (auto &child : g_children) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(pid, SIGKILL);
    }
}

void onAbort(int) {
    killChildren();
    g_abort = 1;
}

void onSecondAlarm(int) {
    killChildren();
    ::_exit(3);
}

void remember(pid_t pid) {
    for (auto &child : g_children) {
        pid_t empty = 0;
        if (child.compare_exchange_strong(empty, pid)) return;
    }
}

void forget(pid_t pid) {
    for (auto &child : g_children) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0)) return;
    }
}

// Kills and reaps whatever is left when the scope ends, however it ends.
struct ChildrenGuard {
    ~ChildrenGuard() {
        killChildren();
        for (auto &child : g_children) {
            const pid_t pid = child.exchange(0);
            if (pid > 0) ::waitpid(pid, nullptr, 0);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------
// What the parent and its workers share.

QString firstName(int index) { return QStringLiteral("Worker%1").arg(index, 3, 10, QLatin1Char('0')); }
QString lastName(int) { return QStringLiteral("Load"); }
QString logonName(int index) { return lastName(index) + QStringLiteral(", ") + firstName(index); }
QString passwordOf(int index, quint64 run) { return QStringLiteral("pw-%1-%2").arg(index).arg(run, 0, 16); }

ConnectionParams tcpConnection(int port) {
    ConnectionParams params;
    params.backend = Backend::Postgres;
    params.host = QStringLiteral("127.0.0.1");
    params.port = port;
    return params;
}

double msSince(const QElapsedTimer &timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Milliseconds on the machine's monotonic clock, which every process reads alike.
qint64 monotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// A worker's log: one line per event, written at once, so that a killed worker's log ends where it died.
//   R                         logged on, waiting for the start
//   K <index> <key>           an employee added (seeders)
//   E                         the own row in edit state under its lock
//   P <row>  /  W <row>       a write about to be posted / posted (row: status, last change, return, by)
//   C <ms> <d|s> <at>         a status change: d a direct pick, s through the Your Status path
//   T <ms> <at>  /  S         a tick's refresh / a tick that fell due while the row was held in edit
//                             (at: when it ended, on the monotonic clock)
//   F <c|t> <message>         a change or a tick failed
//   M <text>                  a message box the routines would have shown (at the end of the run)
//   X <message>               the worker gave up
class WorkerLog {
public:
    explicit WorkerLog(const QString &path)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
    ~WorkerLog() {
        if (fd_ >= 0) ::close(fd_);
    }
    void line(const QString &text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        if (fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) < 0) std::perror("worker log");
    }

private:
    int fd_;
};

struct RowValues {
    QString status;
    TDateTime lastUpdated = 0, returnTime = 0;
    int by = 0;
};

QString rowText(const RowValues &r) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(r.status, QString::number(r.lastUpdated, 'g', 17), QString::number(r.returnTime, 'g', 17))
        .arg(r.by);
}

std::optional<RowValues> parseRow(const QStringList &parts, int from) {
    if (parts.size() < from + 4) return std::nullopt;
    return RowValues{parts[from], parts[from + 1].toDouble(), parts[from + 2].toDouble(), parts[from + 3].toInt()};
}

// Stored at millisecond precision: values within half a millisecond are the same write.
bool sameRow(const RowValues &a, const RowValues &b) {
    constexpr double kHalfMs = 0.5 / 86'400'000.0;
    return a.status == b.status && a.by == b.by && std::fabs(a.lastUpdated - b.lastUpdated) < kHalfMs &&
           std::fabs(a.returnTime - b.returnTime) < kHalfMs;
}

// ---------------------------------------------------------------------------------------------------------
// The workers.

struct WorkerArgs {
    QString mode;  // "seed" or "station"
    int port = 0, index = 0, count = 1, seconds = 60;
    quint64 run = 0;
    QString log;
};

void blockUntilStart() {
    char byte;
    while (::read(0, &byte, 1) < 0 && errno == EINTR) {
    }
}

RowValues ownRow() {
    const TDataMod &d = *DataMod;
    return {d.TableEmpEmpStatus->AsString(), d.TableEmpEmpLastUpdatedDate->AsDateTime(), d.TableEmpEmpReturn->AsDateTime(),
            d.TableEmpEmpLastUpdatedBy->AsInteger()};
}

// The mirrors the window's RefreshMyStatus keeps of the own record, which the tick decides on.
void refreshMirrors() {
    TDataMod &d = *DataMod;
    d.FMyStatus = d.TableEmpEmpStatus->AsString();
    d.FMyMarkIdle = d.TableEmpEmpMarkIdle->AsBoolean();
    d.FMyIdleMs = d.TableEmpEmpIdleTime->AsInteger() * 60000;
    d.FMyCanChangeStatus = d.TableEmpEmpCanChangeStatus->AsBoolean();
}

void presenceStandIns() {
    // No activity library and no hot keys in a process without a display: they stand as loaded and taken.
    PresenceHooks.loadIdleHooks = [] { return true; };
    PresenceHooks.registerHotKeys = [] { return true; };
}

// Ten administrators add employees at once: each add holds the office-wide lock, so the others wait their
// turn, as a user would try again.
int runSeeder(const WorkerArgs &args, WorkerLog &log) {
    TDatabase db;
    db.Open(tcpConnection(args.port));
    CreateClientTables(db);
    TDataMod dm(&db);
    dm.FUserKey = kAdminKey;
    dm.FUserName = kAdminName;
    std::mt19937 random(static_cast<unsigned>(args.run + args.index));
    blockUntilStart();
    for (int index = args.index; index < args.index + args.count; ++index) {
        for (int attempt = 0;; ++attempt) {
            try {
                AddEmployee();
                break;
            } catch (const DatabaseError &error) {
                if (error.kind() != DatabaseError::Kind::RecordLocked || attempt > 5000) throw;
                QThread::usleep(1000 + random() % 4000);
            }
        }
        try {
            dm.TableEmpEmpFirstName->SetAsString(firstName(index));
            dm.TableEmpEmpLastName->SetAsString(lastName(index));
            dm.TableEmpEmpPassword->SetAsString(EncodePassword(passwordOf(index, args.run), dm.TableEmpEmpKey->AsInteger()));
            dm.TableEmpEmpShowTime->SetAsBoolean(true);  // the last change stamped to the millisecond
            dm.TableEmpEmpMarkIdle->SetAsBoolean(false);
            SaveEmployeeEdit();
        } catch (...) {
            CancelEmployeeEdit();
            throw;
        }
        log.line(QStringLiteral("K %1 %2").arg(index).arg(dm.TableEmpEmpKey->AsInteger()));
    }
    return 0;
}

// The own row given back after a failed change, as the window does: browse state, lock released.
void giveBackOwnRow() {
    TTable &emp = *DataMod->TableEmp;
    if (emp.State() == dsBrowse) return;
    try {
        if (DataMod->FAddingNew || emp.State() == dsEdit) CancelEmployeeEdit();
    } catch (...) {
    }
    try {
        if (emp.State() != dsBrowse) emp.Cancel();
    } catch (...) {
    }
}

struct Station {
    WorkerLog &log;
    std::mt19937 random;
    int dialogMs = 0;  // how long "the user" keeps the Your Status dialog open

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // A pick of Home, Lunch, Break or Desk: the own row found, edited, its status and defaults set, posted.
    void directChange(const QString &status) {
        TDataMod &d = *DataMod;
        if (FindEmployeeByName(d.FUserName) < 1) throw std::runtime_error("the own record is not on the board");
        EditEmployeeRow();
        log.line(QStringLiteral("E"));
        d.TableEmpEmpStatus->SetAsString(status);
        d.ApplyStatusDefaults(status, false, true);
        log.line(QStringLiteral("P ") + rowText(ownRow()));
        PostEmployeeRow();
    }

    // In or Out: the record edit begun, the status set, the return time asked (the dialog open: the row is
    // held under its lock meanwhile), then saved.
    void dialogChange(const QString &status) {
        TDataMod &d = *DataMod;
        if (FindEmployeeByName(d.FUserName) < 1) throw std::runtime_error("the own record is not on the board");
        BeginEmployeeEdit(false);
        log.line(QStringLiteral("E"));
        d.TableEmpEmpStatus->SetAsString(status);
        d.ApplyStatusDefaults(status, true, true);
        AskReturnTime(nullptr, status == status::kIn);
        log.line(QStringLiteral("P ") + rowText(ownRow()));
        SaveEmployeeEdit();
    }

    void change() {
        const QString status = kSelectableStatuses[uniform(0, int(kSelectableStatuses.size()) - 1)];
        const bool viaDialog = status == status::kIn || status == status::kOut;
        dialogMs = viaDialog ? uniform(200, 1500) : 0;
        QElapsedTimer timer;
        timer.start();
        try {
            if (viaDialog) dialogChange(status);
            else directChange(status);
        } catch (const std::exception &error) {
            giveBackOwnRow();
            refreshMirrors();
            log.line(QStringLiteral("F c ") + QString::fromUtf8(error.what()).simplified());
            return;
        }
        const double ms = msSince(timer) - dialogMs;
        log.line(QStringLiteral("W ") + rowText(ownRow()));
        refreshMirrors();
        log.line(QStringLiteral("C %1 %2 %3").arg(ms, 0, 'f', 3).arg(viaDialog ? 's' : 'd').arg(monotonicMs()));
    }

    // The minute tick's refresh of the board, as the window's tick makes it at the Desk. (Away from the
    // Desk the window's tick leaves the board as it is; here every tick refreshes, the heavier case.)
    void tick() {
        TDataMod &d = *DataMod;
        if (d.TableEmp->State() != dsBrowse) {
            log.line(QStringLiteral("S"));
            return;
        }
        QElapsedTimer timer;
        timer.start();
        try {
            d.TableEmp->Refresh();
        } catch (const std::exception &error) {
            log.line(QStringLiteral("F t ") + QString::fromUtf8(error.what()).simplified());
            return;
        }
        log.line(QStringLiteral("T %1 %2").arg(msSince(timer), 0, 'f', 3).arg(monotonicMs()));
    }
};

int runStation(const WorkerArgs &args, WorkerLog &log) {
    TDatabase db;
    db.Open(tcpConnection(args.port));
    CreateClientTables(db);
    TDataMod dm(&db);
    presenceStandIns();
    Station station{log, std::mt19937(static_cast<unsigned>(args.run * 131 + args.index)), 0};
    SetReturnDialogEntry([&station](QWidget *, bool, TDateTime) {
        QThread::msleep(static_cast<unsigned long>(station.dialogMs));
        return RoundUpToFiveMinutes(zt::datetime::Now() + station.uniform(5, 240) / 1440.0);
    });

    // The logon as the Logon dialog makes it: the employee found by name, the typed password checked.
    const QString name = logonName(args.index);
    if (FindEmployeeByName(name) < 1) throw std::runtime_error("no employee " + name.toStdString());
    if (!PasswordMatches(passwordOf(args.index, args.run), dm.TableEmpEmpPassword->AsString()))
        throw std::runtime_error("the password does not match");
    PerformLogon(name);
    if (dm.FUserKey < 1) throw std::runtime_error("the logon did not log on");
    log.line(QStringLiteral("W ") + rowText(ownRow()));
    refreshMirrors();
    log.line(QStringLiteral("R"));
    blockUntilStart();

    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(args.seconds) * 1000;
    qint64 nextTick = 1000, nextChange = station.uniform(200, 4000);
    while (true) {
        const qint64 due = std::min({nextTick, nextChange, end});
        const qint64 now = clock.elapsed();
        if (due > now) QThread::msleep(static_cast<unsigned long>(due - now));
        if (due == end) break;
        if (due == nextTick) {
            station.tick();
            while (nextTick <= clock.elapsed()) nextTick += 1000;  // a late tick does not come twice
        } else {
            station.change();
            // Ticks that fell due while the Your Status dialog held the row found it in edit state.
            if (station.dialogMs > 0)
                for (; nextTick <= clock.elapsed(); nextTick += 1000) log.line(QStringLiteral("S"));
            nextChange = clock.elapsed() + station.uniform(200, 4000);
        }
    }
    return 0;
}

int workerMain(int argc, char **argv, const WorkerArgs &args) {
    zt::testing::ScopedXdgDirs dirs;  // settings of its own: never the user's, nor another worker's
    QCoreApplication app(argc, argv);
    zt::ui::MessageBoxRecorder boxes;  // a box would wait for a user who is not there
    WorkerLog log(args.log);
    ::alarm(static_cast<unsigned>(args.seconds + 180));  // a worker that hangs ends all the same
    int result = 2;
    try {
        result = args.mode == QLatin1String("seed") ? runSeeder(args, log) : runStation(args, log);
    } catch (const std::exception &error) {
        log.line(QStringLiteral("X ") + QString::fromUtf8(error.what()).simplified());
    }
    for (const zt::ui::MessageBoxRecorder::Box &box : boxes.shown()) log.line(QStringLiteral("M ") + box.text.simplified());
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: the cluster, the office, the phases and their figures.

struct ProcTimes {
    long long ownTicks = 0, childTicks = 0;
};

std::optional<std::pair<pid_t, ProcTimes>> readStat(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state (3), ppid (4), ..., utime (14), stime (15), cutime (16), cstime (17).
    if (fields.size() < 15) return std::nullopt;
    ProcTimes t{fields[11].toLongLong() + fields[12].toLongLong(), fields[13].toLongLong() + fields[14].toLongLong()};
    return std::make_pair(pid_t(fields[1].toInt()), t);
}

// The server's CPU seconds so far: the postmaster and its children, those that ended included (the
// postmaster reaps them, and their times join its children's).
double serverCpuSeconds(pid_t postmaster) {
    long long ticks = 0;
    if (auto own = readStat(QStringLiteral("/proc/%1/stat").arg(postmaster))) ticks += own->second.ownTicks + own->second.childTicks;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        if (auto child = readStat(QStringLiteral("/proc/%1/stat").arg(entry)); child && child->first == postmaster)
            ticks += child->second.ownTicks + child->second.childTicks;
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Percentiles {
    size_t count = 0;
    double median = 0, p99 = 0;
};
Percentiles percentiles(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t p99 = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(values.size()))) - 1;
    return {values.size(), values[values.size() / 2], values[std::min(p99, values.size() - 1)]};
}

struct Child {
    int index = 0;  // a seeder's first employee, or a station's employee
    pid_t pid = 0;
    QString log;
    int status = -1;  // from waitpid, -1 while running
    bool victim = false, huntLock = false, killed = false;
    qint64 killAtMs = 0;
};

QStringList logLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class LoadBench {
public:
    LoadBench(int workers, int seconds) : workers_(workers), seconds_(seconds) {
        std::random_device device;
        run_ = (quint64(device()) << 32) | device();
        random_.seed(static_cast<unsigned>(run_));
    }

    bool setUp(const char *self) {
        self_ = self;
        cluster_ = std::make_unique<zt::testing::PostgresCluster>(
            zt::testing::PostgresClusterOptions{QStringLiteral("127.0.0.1"), workers_ + kSeeders + 20});
        if (!cluster_->running()) return fail("no PostgreSQL: " + cluster_->error());
        checks_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("office_load_checks"));
        checks_.setHostName(QStringLiteral("127.0.0.1"));
        checks_.setPort(cluster_->port());
        checks_.setDatabaseName(QStringLiteral("zentary"));
        if (!checks_.open()) return fail("the checks' connection: " + checks_.lastError().text());
        db_ = std::make_unique<TDatabase>();
        db_->Open(tcpConnection(cluster_->port()));
        CreateClientTables(*db_);
        dm_ = std::make_unique<TDataMod>(db_.get());
        dm_->FUserKey = kAdminKey;
        dm_->FUserName = kAdminName;
        return logs_.isValid() || fail(QStringLiteral("no folder for the workers' logs"));
    }

    ~LoadBench() {
        dm_.reset();
        db_.reset();
        checks_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("office_load_checks"));
    }

    bool seed() {
        std::printf("office: %d employees added by %d administrators at once, over TCP to 127.0.0.1:%d\n", workers_,
                    kSeeders, cluster_->port());
        std::vector<Child> seeders;
        const int each = (workers_ + kSeeders - 1) / kSeeders;
        for (int first = 1; first <= workers_; first += each) {
            Child child;
            child.index = first;
            child.log = logs_.filePath(QStringLiteral("seed%1.log").arg(first));
            seeders.push_back(child);
        }
        int barrier[2];
        if (::pipe2(barrier, O_CLOEXEC) != 0) return fail("pipe");
        for (Child &c : seeders) spawn(c, "seed", std::min(each, workers_ - c.index + 1), barrier[0]);
        ::close(barrier[0]);
        ::close(barrier[1]);
        if (!waitForAll(seeders, 300'000)) return false;
        for (const Child &c : seeders) {
            const QStringList lines = logLines(c.log);
            for (const QString &line : lines) {
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts[0] == QLatin1String("K") && parts.size() >= 3) keys_[parts[1].toInt()] = parts[2].toInt();
                if (parts[0] == QLatin1String("X") || parts[0] == QLatin1String("M"))
                    return fail(QStringLiteral("a seeder gave up or showed a box: ") + line);
            }
            if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0) return fail(QStringLiteral("a seeder failed"));
        }
        return true;
    }

    // One phase: the stations log on, wait for one start, run; in the second, a third of them are killed.
    bool phase(int number, bool kill) {
        std::vector<Child> stations(static_cast<size_t>(workers_));
        for (int i = 0; i < workers_; ++i) {
            stations[i].index = i + 1;
            stations[i].log = logs_.filePath(QStringLiteral("p%1-w%2.log").arg(number).arg(i + 1));
        }
        if (kill) chooseVictims(stations);
        int barrier[2];
        if (::pipe2(barrier, O_CLOEXEC) != 0) return fail("pipe");
        for (Child &c : stations) spawn(c, "station", 1, barrier[0]);
        ::close(barrier[0]);
        // All logged on (or given up) before the clock starts.
        QElapsedTimer wait;
        wait.start();
        for (bool ready = false; !ready;) {
            ready = true;
            for (Child &c : stations) {
                reap(c);
                const QStringList lines = logLines(c.log);
                const bool done = c.status >= 0 || std::any_of(lines.begin(), lines.end(), [](const QString &l) {
                                      return l == QLatin1String("R") || l.startsWith(QLatin1String("X"));
                                  });
                ready = ready && done;
            }
            if (g_abort || wait.elapsed() > 180'000) {
                ::close(barrier[1]);
                return fail(g_abort ? QStringLiteral("interrupted") : QStringLiteral("the workstations did not all log on"));
            }
            if (!ready) QThread::msleep(20);
        }
        const double cpuBefore = serverCpuSeconds(pid_t(cluster_->serverPid()));
        QElapsedTimer clock;
        clock.start();
        ::close(barrier[1]);
        if (!runToEnd(stations, clock)) return false;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!sessionsGone()) return fail(QStringLiteral("the workers' sessions did not end"));
        const double cpu = serverCpuSeconds(pid_t(cluster_->serverPid())) - cpuBefore;
        return report(number, stations, cpu, wall);
    }

    bool ok() const { return ok_; }

private:
    bool fail(const QString &why) {
        std::fprintf(stderr, "office_load_bench: %s\n", qPrintable(why));
        ok_ = false;
        return false;
    }

    void spawn(Child &c, const char *mode, int count, int barrierRead) {
        const std::string port = std::to_string(cluster_->port()), index = std::to_string(c.index),
                          number = std::to_string(count), seconds = std::to_string(seconds_), run = std::to_string(run_),
                          log = QFile::encodeName(c.log).toStdString(), err = log + ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives this program
            ::dup2(barrierRead, 0);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errFd >= 0) {
                ::dup2(errFd, 1);
                ::dup2(errFd, 2);
            }
            ::setenv("PGAPPNAME", kWorkerAppName, 1);
            const char *argv[] = {self_,       "--worker", mode,   "--port",    port.c_str(), "--index", index.c_str(),
                                  "--count",   number.c_str(), "--seconds", seconds.c_str(), "--run", run.c_str(),
                                  "--log",     log.c_str(),    nullptr};
            ::execv("/proc/self/exe", const_cast<char **>(argv));
            ::_exit(127);
        }
        c.pid = pid;
        if (pid > 0) remember(pid);
    }

    void reap(Child &c) {
        if (c.status >= 0 || c.pid <= 0) return;
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
            c.status = status;
            forget(c.pid);
        }
    }

    bool waitForAll(std::vector<Child> &children, qint64 limitMs) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            bool all = true;
            for (Child &c : children) {
                reap(c);
                all = all && c.status >= 0;
            }
            if (all) return true;
            if (g_abort) return fail(QStringLiteral("interrupted"));
            if (timer.elapsed() > limitMs) return fail(QStringLiteral("children did not end in time"));
            QThread::msleep(5);
        }
    }

    // A third, at random moments of the run; half of them hunted until their log shows the row held.
    void chooseVictims(std::vector<Child> &stations) {
        std::vector<size_t> order(stations.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random_);
        const size_t victims = stations.size() / 3;
        const qint64 span = qint64(seconds_) * 1000;
        for (size_t n = 0; n < victims; ++n) {
            Child &c = stations[order[n]];
            c.victim = true;
            c.huntLock = n % 2 == 0;
            c.killAtMs = std::uniform_int_distribution<qint64>(span / 10, span * 6 / 10)(random_);
        }
    }

    static bool editOpen(const QStringList &lines) { return !lines.isEmpty() && lines.back() == QLatin1String("E"); }
    // Killed between the edit and the end of its post: the row was in edit state under its lock.
    static bool holdsLock(const QStringList &lines) {
        return !lines.isEmpty() && (lines.back() == QLatin1String("E") || lines.back().startsWith(QLatin1String("P ")));
    }

    bool runToEnd(std::vector<Child> &stations, const QElapsedTimer &clock) {
        const qint64 limit = qint64(seconds_) * 1000 + 120'000;
        const qint64 huntFor = qint64(seconds_) * 1000 / 5;  // every kill done by four fifths of the run
        while (true) {
            bool all = true;
            for (Child &c : stations) {
                reap(c);
                if (c.victim && !c.killed && c.status < 0 && clock.elapsed() >= c.killAtMs) {
                    const bool late = clock.elapsed() >= c.killAtMs + huntFor;
                    if (!c.huntLock || late || editOpen(logLines(c.log))) {
                        ::kill(c.pid, SIGKILL);
                        c.killed = true;
                        lastKill_ = monotonicMs();
                    }
                }
                all = all && c.status >= 0;
            }
            if (all) return true;
            if (g_abort) return fail(QStringLiteral("interrupted"));
            if (clock.elapsed() > limit) return fail(QStringLiteral("the workstations did not end in time"));
            QThread::msleep(2);
        }
    }

    QVariant scalar(const QString &sql) {
        QSqlQuery q(checks_);
        if (!q.exec(sql) || !q.next()) {
            fail(QStringLiteral("check failed: ") + q.lastError().text());
            return {};
        }
        return q.value(0);
    }

    bool sessionsGone() {
        for (int i = 0; i < 200; ++i) {
            if (scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = '%1'").arg(kWorkerAppName))
                    .toInt() == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The rows as the server holds them now, by employee key.
    std::map<int, RowValues> storedRows() {
        TTable t(db_.get());
        t.SetTableName(kEmployeeTable);
        for (const ColumnDef &c : db_->tableDef(kEmployeeTable)->columns) t.AddField(c.name, c.type, c.size);
        t.Open();
        std::map<int, RowValues> rows;
        for (t.First(); !t.Eof(); t.Next())
            rows[t.FieldByName(QStringLiteral("EmpKey"))->AsInteger()] = {
                t.FieldByName(QStringLiteral("EmpStatus"))->AsString(), t.FieldByName(QStringLiteral("EmpLastUpdatedDate"))->AsDateTime(),
                t.FieldByName(QStringLiteral("EmpReturn"))->AsDateTime(), t.FieldByName(QStringLiteral("EmpLastUpdatedBy"))->AsInteger()};
        return rows;
    }

    // The administrator's own edit of the row takes its lock: nobody holds it any more.
    bool editable(int index) {
        try {
            dm_->TableEmp->Refresh();
            if (FindEmployeeByName(logonName(index)) < 1) return false;
            EditEmployeeRow();
            dm_->TableEmp->Cancel();
            return true;
        } catch (const std::exception &) {
            if (dm_->TableEmp->State() != dsBrowse) dm_->TableEmp->Cancel();
            return false;
        }
    }

    bool report(int number, const std::vector<Child> &stations, double cpu, double wall) {
        std::vector<double> ticks, directs, dialogs, changes;
        int tickFailures = 0, changeFailures = 0, skipped = 0, gaveUp = 0, lost = 0, killedHolding = 0, inconsistent = 0;
        int survivorTickFailures = 0, survivorChangeFailures = 0, killed = 0, ticksAfter = 0, changesAfter = 0, boxes = 0;
        QStringList failures;
        const std::map<int, RowValues> rows = storedRows();
        for (const Child &c : stations) {
            const QStringList lines = logLines(c.log);
            std::optional<RowValues> written, pending;
            for (const QString &line : lines) {
                const QStringList parts = line.split(QLatin1Char(' '));
                const QString &kind = parts[0];
                if (kind == QLatin1String("T") && parts.size() > 2) {
                    ticks.push_back(parts[1].toDouble());
                    if (lastKill_ && parts[2].toLongLong() > lastKill_) ++ticksAfter;
                }
                else if (kind == QLatin1String("S")) ++skipped;
                else if (kind == QLatin1String("C") && parts.size() > 3) {
                    changes.push_back(parts[1].toDouble());
                    if (lastKill_ && parts[3].toLongLong() > lastKill_) ++changesAfter;
                    (parts[2] == QLatin1String("s") ? dialogs : directs).push_back(parts[1].toDouble());
                } else if (kind == QLatin1String("W")) {
                    written = parseRow(parts, 1);
                    pending.reset();
                } else if (kind == QLatin1String("P")) {
                    pending = parseRow(parts, 1);
                } else if (kind == QLatin1String("F")) {
                    const bool tick = parts.size() > 1 && parts[1] == QLatin1String("t");
                    (tick ? tickFailures : changeFailures)++;
                    if (!c.killed) (tick ? survivorTickFailures : survivorChangeFailures)++;
                    if (failures.size() < 5) failures << QStringLiteral("  worker %1: %2").arg(c.index).arg(line);
                } else if (kind == QLatin1String("M")) {
                    ++boxes;
                    if (failures.size() < 5) failures << QStringLiteral("  worker %1: %2").arg(c.index).arg(line);
                } else if (kind == QLatin1String("X")) {
                    ++gaveUp;
                    if (failures.size() < 5) failures << QStringLiteral("  worker %1: %2").arg(c.index).arg(line);
                }
            }
            const auto row = rows.find(keys_[c.index]);
            const bool atWrite = written && row != rows.end() && sameRow(row->second, *written);
            const bool atPending = pending && row != rows.end() && sameRow(row->second, *pending);
            if (c.killed) {
                ++killed;
                if (holdsLock(lines)) ++killedHolding;
                // Killed during its post, the row may hold either write, never anything else; and it is free.
                if (!(atWrite || atPending) || !editable(c.index)) ++inconsistent;
            } else if (!atWrite) {
                ++lost;
                if (failures.size() < 5)
                    failures << QStringLiteral("  worker %1: stored %2, last write %3")
                                    .arg(c.index)
                                    .arg(row == rows.end() ? QStringLiteral("nothing") : rowText(row->second),
                                         written ? rowText(*written) : QStringLiteral("none"));
            }
        }
        const int sharedKeys = scalar(QStringLiteral("SELECT count(*) FROM (SELECT \"EmpKey\" FROM employee GROUP BY "
                                                     "\"EmpKey\" HAVING count(*) > 1) AS shared"))
                                   .toInt();
        const int employees = scalar(QStringLiteral("SELECT count(*) FROM employee")).toInt();
        const int nextKey = scalar(QStringLiteral("SELECT \"EmpNext\" FROM master")).toInt();
        const int locks = scalar(QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                                "WHERE l.locktype = 'advisory' AND d.datname = 'zentary'"))
                              .toInt();
        const Percentiles tick = percentiles(ticks), change = percentiles(changes), direct = percentiles(directs),
                          dialog = percentiles(dialogs);

        std::printf("\nphase %d: %d workstations, %d s%s\n", number, workers_, seconds_,
                    killed ? qPrintable(QStringLiteral(", %1 of them killed by SIGKILL").arg(killed)) : "");
        std::printf("  updates lost           %d   (rows of %d workstations that ran to the end against their last write)\n",
                    lost, workers_ - killed);
        std::printf("  keys shared            %d   (%d employees, next key %d)\n", sharedKeys, employees, nextKey);
        std::printf("  locks left held        %d   (advisory locks of the office after every workstation ended)\n", locks);
        std::printf("  server CPU             %.2f s over %.1f s = %.1f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
        std::printf("  tick                   median %.2f ms, 99th percentile %.2f ms   (%zu ticks, %d skipped while "
                    "the row was edited, %d failed)\n",
                    tick.median, tick.p99, tick.count, skipped, tickFailures);
        std::printf("  status change          median %.2f ms, 99th percentile %.2f ms   (%zu changes, %d failed)\n",
                    change.median, change.p99, change.count, changeFailures);
        std::printf("    a pick               median %.2f ms, 99th percentile %.2f ms   (%zu)\n", direct.median, direct.p99,
                    direct.count);
        std::printf("    In/Out (no dialog)   median %.2f ms, 99th percentile %.2f ms   (%zu)\n", dialog.median, dialog.p99,
                    dialog.count);
        if (killed)
            std::printf("  killed                 %d, %d of them holding their record lock; rows not at a write of "
                        "theirs or still locked: %d\n"
                        "  survivors' failures    changes %d, ticks %d; after the last kill they made %d changes and "
                        "%d ticks\n",
                        killed, killedHolding, inconsistent, survivorChangeFailures, survivorTickFailures, changesAfter,
                        ticksAfter);
        if (gaveUp) std::printf("  workstations that gave up: %d\n", gaveUp);
        if (boxes) std::printf("  message boxes the routines showed: %d\n", boxes);
        for (const QString &f : failures) std::printf("%s\n", qPrintable(f));
        std::fflush(stdout);
        const bool passed = lost == 0 && sharedKeys == 0 && employees == workers_ && nextKey == workers_ + 1 && locks == 0 &&
                            gaveUp == 0 && boxes == 0 && inconsistent == 0 && survivorChangeFailures == 0 && survivorTickFailures == 0 &&
                            (!killed || ticksAfter > 0);
        if (!passed) ok_ = false;
        return true;
    }

    int workers_, seconds_;
    quint64 run_ = 0;
    std::mt19937_64 random_;
    const char *self_ = nullptr;
    bool ok_ = true;
    QTemporaryDir logs_;
    std::unique_ptr<zt::testing::PostgresCluster> cluster_;
    QSqlDatabase checks_;
    std::unique_ptr<TDatabase> db_;
    std::unique_ptr<TDataMod> dm_;
    std::map<int, int> keys_;  // employee index -> key, as the adds reported them
    qint64 lastKill_ = 0;      // on the monotonic clock
};

int argValue(int argc, char **argv, const char *name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

constexpr const char *kUsage =
    "office_load_bench [--seconds N (1-600, default 60)] [--workers N (3-100, default 100)]\n"
    "  an office of workstations under load on a throwaway PostgreSQL cluster, two phases of N seconds";

}  // namespace

int main(int argc, char **argv) {
    if (AnswersHelp(argc, argv, kUsage)) return 0;
    if (argc > 2 && std::strcmp(argv[1], "--worker") == 0) {
        WorkerArgs args;
        args.mode = QString::fromLocal8Bit(argv[2]);
        args.port = argValue(argc, argv, "--port", 0);
        args.index = argValue(argc, argv, "--index", 0);
        args.count = argValue(argc, argv, "--count", 1);
        args.seconds = argValue(argc, argv, "--seconds", 60);
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "--run") == 0) args.run = std::strtoull(argv[i + 1], nullptr, 10);
            if (std::strcmp(argv[i], "--log") == 0) args.log = QFile::decodeName(argv[i + 1]);
        }
        return workerMain(argc, argv, args);
    }
    int seconds = 60, workers = kMaxWorkers;
    const struct {
        const char *name;
        int low, high;
        int *value;
    } options[] = {{"--seconds", 1, 600, &seconds}, {"--workers", 3, kMaxWorkers, &workers}};
    for (int i = 1; i < argc; i += 2) {
        const auto option = std::find_if(std::begin(options), std::end(options),
                                         [&](const auto &o) { return std::strcmp(o.name, argv[i]) == 0; });
        if (option == std::end(options))
            return UsageError(kUsage, std::string("office_load_bench: unknown argument \"") + argv[i] + "\"");
        std::string error;
        const std::optional<int> number = NumberArgument(option->name, argv[i + 1], option->low, option->high, error);
        if (!number) return UsageError(kUsage, "office_load_bench: " + error);
        *option->value = *number;
    }

    struct sigaction abort {};
    abort.sa_handler = onAbort;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) ::sigaction(sig, &abort, nullptr);
    // The whole run is bounded: at the bound the children go and the run unwinds; at twice it, it ends.
    ::alarm(static_cast<unsigned>(2 * seconds + 600));

    int result = 1;
    {
        zt::testing::ScopedXdgDirs dirs;  // the data module reads settings: never the user's
        QCoreApplication app(argc, argv);
        LoadBench bench(workers, seconds);
        ChildrenGuard guard;  // gone first: no child outlives the cluster
        bool completed = false;
        try {
            completed = bench.setUp(argv[0]) && bench.seed() && bench.phase(1, false) && bench.phase(2, true);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "office_load_bench: %s\n", error.what());
        }
        if (g_abort) {
            struct sigaction last {};
            last.sa_handler = onSecondAlarm;
            ::sigaction(SIGALRM, &last, nullptr);
            ::alarm(60);
        }
        result = completed && bench.ok() && !g_abort ? 0 : 1;
        std::printf("\n%s\n", result == 0 ? "every check passed" : "A CHECK FAILED (or the run did not complete)");
    }
    return result;
}
