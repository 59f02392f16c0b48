// The real client's resources, read from outside its process, against an empty Qt Widgets window started
// in the same run on the same display.
//
//   client_resources_bench [employees] [seconds]
//
// 1. An SQLite office ("Single User", in throwaway settings and data folders) is seeded with 10,000
//    employees (or the number given) in three groups, as zt_seed_office seeds it; Anna Berg gets a password
//    and a saved logon in the per-user settings, so that the client logs her on by itself at its start.
// 2. empty_qt_window (QApplication and one shown QWidget) is started; its VmRSS is read once its window is
//    mapped and the figure has settled; it is then ended.
// 3. build/bin/zentary is started on that office; its VmRSS is read once the board window shows Anna Berg
//    logged on and the figure has settled, and again after the rest.
// 4. At rest (nobody touches it), the client's utime+stime over 60 seconds (or the number given, at most
//    600), as a share of one core.
// The size of the rows' text is the text every row of the board's table holds, read through the client's
//    own data module before the client starts: each text field of each row, stored and calculated alike
//    (which fields is printed), as UTF-8 bytes and as the UTF-16 bytes a QString holds.
//
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/client_resources_bench

#include "BenchUsage.h"
#include "accounts/PasswordCoder.h"
#include "app/StartUp.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "db/Database.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("Berg, Anna");
const QString kShownUser = QStringLiteral("Zentary - Anna Berg");
constexpr long kSettledKb = 64;      // a figure that moves less than this over the settling window is settled
constexpr int kSettleSamples = 6;    // taken every half second: three seconds
constexpr int kWaitSeconds = 120;    // for a window to show, and for a figure to settle

// The value of a "Name:   123 kB" line of /proc/<pid>/status, in kB; empty when the process is gone.
std::optional<long> statusKb(qint64 pid, const char *name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name) && line.size() > qsizetype(qstrlen(name)) && line[qstrlen(name)] == ':')
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').value(0).toLong();
    return std::nullopt;
}

// utime + stime of every thread of the process, in milliseconds, from /proc/<pid>/stat.
std::optional<double> cpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks; the fields after it are counted from its end.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());  // fields 14 and 15
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The time on a CPU of each thread, in nanoseconds, by thread id (/proc/<pid>/task/*/schedstat): finer than
// the ticks of utime+stime, but a thread that ends takes its time with it.
std::map<qint64, double> threadCpuNs(qint64 pid) {
    std::map<qint64, double> threads;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        if (schedstat.open(QIODevice::ReadOnly)) threads[task.toLongLong()] = schedstat.readAll().split(' ').value(0).toDouble();
    }
    return threads;
}

// The main thread's wake-ups so far: every one is a context switch.
long mainThreadSwitches(qint64 pid) {
    long count = 0;
    for (const char *name : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"})
        count += statusKb(pid, name).value_or(0);
    return count;
}

// Resident memory by kind, from /proc/<pid>/status: anonymous (heap, stacks), file-backed (code and data of
// the program and its libraries, fonts), shared memory (the window's image for the X server), in kB.
struct RssParts {
    long anon = 0, file = 0, shmem = 0;
};
RssParts rssParts(qint64 pid) {
    return {statusKb(pid, "RssAnon").value_or(0), statusKb(pid, "RssFile").value_or(0), statusKb(pid, "RssShmem").value_or(0)};
}

// Whether the process has a mapped window whose name contains the text (any name when empty).
bool showsWindow(qint64 pid, const QString &name) {
    QStringList args{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)};
    if (!name.isEmpty()) args << QStringLiteral("--name") << QRegularExpression::escape(name);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0 && !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

bool waitForWindow(QProcess &process, const QString &name) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitSeconds * 1000) {
        if (process.state() != QProcess::Running) return false;
        if (showsWindow(process.processId(), name)) return true;
        QThread::msleep(250);
    }
    return false;
}

// VmRSS once it has stopped moving; empty when the process ended or the figure never settled.
std::optional<long> settledRssKb(QProcess &process) {
    std::deque<long> last;
    for (int i = 0; i < kWaitSeconds * 2; ++i) {
        const std::optional<long> rss = statusKb(process.processId(), "VmRSS");
        if (!rss || process.state() != QProcess::Running) return std::nullopt;
        last.push_back(*rss);
        if (int(last.size()) > kSettleSamples) last.pop_front();
        if (int(last.size()) == kSettleSamples &&
            *std::max_element(last.begin(), last.end()) - *std::min_element(last.begin(), last.end()) < kSettledKb)
            return last.back();
        QThread::msleep(500);
    }
    return std::nullopt;
}

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    // Its settings and office are thrown away with the folders: nothing to close properly.
    process.kill();
    process.waitForFinished(10000);
}

// A program of the run: on the X display, in the throwaway folders, its errors on ours. Its standard output
// goes nowhere: a pipe that nobody reads while it rests would stop it once full.
void prepareChild(QProcess &process) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // with the throwaway XDG folders
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

struct TextSize {
    qint64 utf8 = 0, utf16 = 0, rows = 0;
    QStringList fields;
    void add(const zt::db::TTable &table) {
        std::vector<const zt::db::TField *> texts;
        for (int i = 0; i < table.FieldCount(); ++i) {
            const zt::db::TField *field = table.Fields(i);
            if (field->DataType() != zt::db::FieldType::String && field->DataType() != zt::db::FieldType::Memo) continue;
            texts.push_back(field);
            fields << field->FieldName();
        }
        for (int row = 0; row < table.ShownRecordCount(); ++row, ++rows)
            for (const zt::db::TField *field : texts) {
                const QString text = table.ValueAt(row, *field).toString();
                utf8 += text.toUtf8().size();
                utf16 += text.size() * qint64(sizeof(QChar));
            }
    }
};

struct Office {
    TextSize board;   // the board's table: its rows are the board's rows
    TextSize lookup;  // the copies its columns look up in: the employee list by key and the phones
};

// Seeds the office, gives Anna Berg a password and its saved logon, and measures the rows' text.
std::optional<Office> prepareOffice(int employees) {
    Office office;
    zt::db::TDatabase database;
    OpenClientDatabase(database);
    // One transaction: a commit per row would take minutes on the file.
    database.StartTransaction();
    SeedOffice(database, ThreeGroups(), OfficeEmployees(employees), zt::datetime::Now());
    database.Commit();
    {
        TDataMod data(&database);
        zt::db::TTable &emp = *data.TableEmp;
        if (!emp.FindKey({QStringLiteral("Anna"), QStringLiteral("Berg")})) return std::nullopt;
        const QString stored = EncodePassword(QStringLiteral("bench"), data.TableEmpEmpKey->AsInteger());
        emp.Edit();
        data.TableEmpEmpPassword->SetAsString(stored);
        emp.Post();
        office.board.add(emp);
        office.lookup.add(*data.TableEmpKey);
        office.lookup.add(*data.TablePhoneCalc);
        // The client logs the saved user on when the saved stored form is the account's.
        RegWriteGroup::App()
            .WriteString(QStringLiteral("Logon\\User"), kUser)
            .WriteString(QStringLiteral("Logon\\Password"), stored)
            .WriteString(QStringLiteral("Logon\\Save Password"), QStringLiteral("Yes"))
            .Store();
    }
    database.Close();  // the client holds the file alone
    return office;
}

QString cpuModel() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly))
        for (const QByteArray &line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name")) return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown CPU");
}

double mb(double kb) { return kb / 1024.0; }

}  // namespace

int main(int argc, char **argv) {
    const char *const usage =
        "client_resources_bench [employees (1-100000, default 10000)] [seconds (1-600, default 60)]\n"
        "  the client's memory and CPU at rest against an empty Qt window; runs under xvfb-run -a";
    if (AnswersHelp(argc, argv, usage)) return 0;
    if (argc > 3) return UsageError(usage, "client_resources_bench: two arguments at most");
    std::string error;
    const std::optional<int> givenEmployees =
        argc > 1 ? NumberArgument("the employees", argv[1], 1, 100000, error) : 10000;
    const std::optional<int> givenSeconds = argc > 2 ? NumberArgument("the seconds", argv[2], 1, 600, error) : 60;
    if (!givenEmployees || !givenSeconds) return UsageError(usage, "client_resources_bench: " + error);
    const int employees = *givenEmployees, seconds = *givenSeconds;
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "client_resources_bench: no X display; run it under xvfb-run -a\n");
        return 2;
    }
    zt::testing::ScopedXdgDirs dirs;  // never the user's own settings or office
    UpperCaseShortNames();            // as the client does before its rows are calculated
    std::optional<Office> office;
    try {
        office = prepareOffice(employees);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "client_resources_bench: the office could not be prepared: %s\n", error.what());
        return 1;
    }
    if (!office) {
        std::fprintf(stderr, "client_resources_bench: Anna Berg is not in the seeded office\n");
        return 1;
    }

    QProcess empty;
    prepareChild(empty);
    empty.start(QStringLiteral(ZT_EMPTY_WINDOW_PATH), QStringList());
    std::optional<long> emptyKb;
    if (empty.waitForStarted() && waitForWindow(empty, QString())) emptyKb = settledRssKb(empty);
    const RssParts emptyParts = rssParts(empty.processId());
    stop(empty);
    if (!emptyKb) {
        std::fprintf(stderr, "client_resources_bench: the empty window did not show or settle\n");
        return 1;
    }

    QProcess client;
    prepareChild(client);
    QElapsedTimer started;
    started.start();
    client.start(QStringLiteral(ZT_CLIENT_PATH), QStringList());
    if (!client.waitForStarted() || !waitForWindow(client, kShownUser)) {
        std::fprintf(stderr, "client_resources_bench: the client did not show the board with %s logged on\n", qPrintable(kUser));
        stop(client);
        return 1;
    }
    const double upSeconds = double(started.elapsed()) / 1000.0;
    const std::optional<long> clientUpKb = settledRssKb(client);
    const std::optional<double> cpuBefore = cpuMs(client.processId());
    const std::map<qint64, double> threadsBefore = threadCpuNs(client.processId());
    const long switchesBefore = mainThreadSwitches(client.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const std::optional<double> cpuAfter = cpuMs(client.processId());
    const std::map<qint64, double> threadsAfter = threadCpuNs(client.processId());
    const long switches = mainThreadSwitches(client.processId()) - switchesBefore;
    const double elapsedMs = double(wall.elapsed());
    const std::optional<long> clientRestKb = statusKb(client.processId(), "VmRSS");
    const RssParts clientParts = rssParts(client.processId());
    const bool stillThere = showsWindow(client.processId(), kShownUser);
    stop(client);
    if (!clientUpKb || !cpuBefore || !cpuAfter || !clientRestKb || !stillThere) {
        std::fprintf(stderr, "client_resources_bench: the client ended or left the board before the measurement ended\n");
        return 1;
    }

    const long clientKb = std::max(*clientUpKb, *clientRestKb);
    const double textKb = double(office->board.utf16) / 1024.0;
    const double limitKb = 2.0 * double(*emptyKb) + textKb;
    const double cpu = *cpuAfter - *cpuBefore;
    const double cpuShare = 100.0 * cpu / elapsedMs;

    std::printf("### Resources of the client (%d employees, SQLite office, logged on as an employee)\n\n", employees);
    std::printf("Machine: %s, %d cores; %s; Qt %s; Xvfb.\n\n", qPrintable(cpuModel()), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName() + QStringLiteral(", Linux ") + QSysInfo::kernelVersion()),
                qPrintable(QLibraryInfo::version().toString()));
    std::printf("| Figure | Measured | Target | |\n|---|---|---|---|\n");
    std::printf("| Empty Qt Widgets window, VmRSS | %.1f MB | | |\n", mb(*emptyKb));
    std::printf("| Rows' text (%lld rows) | %.2f MB as UTF-16 (%.2f MB as UTF-8) | | |\n", office->board.rows, mb(textKb),
                mb(double(office->board.utf8) / 1024.0));
    std::printf("| Client with the board up, VmRSS | %.1f MB (board shown %.1f s after the start, then settled); %.1f MB after %d s at rest | "
                "< 2 x %.1f + %.2f = %.1f MB | %s |\n",
                mb(*clientUpKb), upSeconds, mb(*clientRestKb), seconds, mb(*emptyKb), mb(textKb), mb(limitKb),
                double(clientKb) < limitKb ? "met" : "MISSED");
    std::printf("| Client at rest, CPU over %d s | %.0f ms = %.3f %% of one core | < 0.1 %% | %s |\n\n", seconds, cpu, cpuShare,
                cpuShare < 0.1 ? "met" : "MISSED");
    std::printf("Rows' text: every text field of every row of the board's table, stored and calculated: %s. "
                "The lookup tables behind its columns (the employee list by key, the phones) hold %.2f MB of text (UTF-16) "
                "besides, partly shared with those rows; not counted.\n",
                qPrintable(office->board.fields.join(QStringLiteral(", "))), mb(double(office->lookup.utf16) / 1024.0));
    auto parts = [](const char *who, long total, const RssParts &p) {
        std::printf("- %s: %.1f MB = anonymous %.1f + file-backed %.1f + shared memory %.1f MB\n", who, mb(double(total)),
                    mb(double(p.anon)), mb(double(p.file)), mb(double(p.shmem)));
    };
    std::printf("\nWhere the resident memory is (/proc/<pid>/status):\n\n");
    parts("empty window", *emptyKb, emptyParts);
    parts("client after the rest", *clientRestKb, clientParts);
    // The threads that lived through the rest, to the nanosecond; those that came or went are counted.
    double threadsMs = 0;
    int lived = 0, cameOrWent = 0;
    for (const auto &[thread, ns] : threadsAfter) {
        const auto before = threadsBefore.find(thread);
        if (before == threadsBefore.end()) {
            ++cameOrWent;
        } else {
            ++lived;
            threadsMs += (ns - before->second) / 1e6;
        }
    }
    for (const auto &entry : threadsBefore) cameOrWent += threadsAfter.count(entry.first) ? 0 : 1;
    std::printf("\nCPU: utime+stime of every thread from /proc/<pid>/stat, counted in ticks of %.0f ms. To the nanosecond "
                "(schedstat), the %d threads that lived through the rest used %.2f ms = %.4f %% of one core (%d came or "
                "went meanwhile); the main thread was woken %ld times (the board ticks once a minute).\n",
                1000.0 / double(sysconf(_SC_CLK_TCK)), lived, threadsMs, 100.0 * threadsMs / elapsedMs, cameOrWent, switches);
    return 0;
}
