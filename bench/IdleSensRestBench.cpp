// What the activity library costs while nobody touches the keyboard or mouse: the library is loaded
// as the client loads it and set to watch for the user's return (status away, the most it ever watches),
// then the program sleeps. Prints the CPU time the process used and how often each of its other
// threads (the library's) was woken, over 60 seconds or the number given (at most 600).
//
// Run: xvfb-run -a build/bench/idlesens_rest_bench [seconds]

#include "BenchUsage.h"
#include "activity/ActivityLibrary.h"
#include "ui/TickClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Context switches (every wake-up is one) of each thread but the main one, by thread id.
std::map<long, long> otherThreadSwitches() {
    std::map<long, long> switches;
    const long self = long(getpid());
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task.toLong() == self) continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly)) continue;
        long count = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        switches[task.toLong()] = count;
    }
    return switches;
}

}  // namespace

int main(int argc, char **argv) {
    const char *const usage = "idlesens_rest_bench [seconds (1-600, default 60)]\n"
                              "  the activity library's CPU time and wake-ups at rest; runs under xvfb-run -a";
    if (AnswersHelp(argc, argv, usage)) return 0;
    if (argc > 2) return UsageError(usage, "idlesens_rest_bench: one argument at most");
    std::string error;
    const std::optional<int> given = argc > 1 ? NumberArgument("the seconds", argv[1], 1, 600, error) : 60;
    if (!given) return UsageError(usage, "idlesens_rest_bench: " + error);
    const int seconds = *given;
    QCoreApplication app(argc, argv);
    zt::activity::TActivityLibrary library;
    if (!library.Load()) return 1;
    library.SetStatus(false, zt::ui::SystemTickCount() + 600000u);
    // Let the library's thread arm its alarm before the measurement starts.
    usleep(200 * 1000);

    const std::map<long, long> switchesBefore = otherThreadSwitches();
    const double cpuBefore = cpuMs();
    timespec rest{seconds, 0};
    while (nanosleep(&rest, &rest) != 0) {
    }
    const double cpu = cpuMs() - cpuBefore;
    const std::map<long, long> switchesAfter = otherThreadSwitches();

    std::printf("activity library at rest for %d s: %.1f ms of CPU (%.4f %%)\n", seconds, cpu, cpu / (seconds * 10.0));
    for (const auto &[thread, count] : switchesAfter) {
        auto before = switchesBefore.find(thread);
        std::printf("  thread %ld: %ld wake-ups\n", thread, count - (before == switchesBefore.end() ? 0 : before->second));
    }
    library.Unload();
    return 0;
}
