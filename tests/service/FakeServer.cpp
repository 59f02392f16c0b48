// A stand-in for ztserver. Told by ztserver.conf in its working directory what to do:
//   on_start = wait | exit N | abort      on_term = exit N | ignore | default
//   serving = at once | after go | never  (when it tells the service it serves; at once unless set)
// It first writes "report" there: how it was started (arguments, folder, open descriptors, signal mask and
// ignored signals, whether it got the notify socket, the descriptor to tell it serves on, its pid), then
// "ready"; "term" when a SIGTERM came. "after go" tells it once the file "go" is there.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int termExit = -1;  // -1: ignore
int reportFd = -1;

void onTerm(int) {
    static const char line[] = "term\n";
    [[maybe_unused]] ssize_t n = write(reportFd, line, sizeof line - 1);
    if (termExit >= 0) _exit(termExit);
}

std::string openDescriptors() {
    std::string list;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) return "?";
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
        list += std::string(list.empty() ? "" : ",") + entry->d_name;
    }
    closedir(dir);
    return list;
}

std::string statusLine(const std::string &name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return "?";
}

}  // namespace

int main(int argc, char **argv) {
    std::map<std::string, std::string> conf;
    std::ifstream in("ztserver.conf");
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        conf[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    in.close();

    const std::string fds = openDescriptors();
    std::ostringstream report;
    char cwd[PATH_MAX] = "";
    report << "argc=" << argc << "\nargv0=" << argv[0] << "\nargv1=" << (argc > 1 ? argv[1] : "") << "\ncwd="
           << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\nfds=" << fds << "\nsigblk=" << statusLine("SigBlk")
           << "\nsigign=" << statusLine("SigIgn") << "\nnotify=" << (getenv("NOTIFY_SOCKET") ? "present" : "absent")
           << "\nready_fd=" << (getenv("ZT_READY_FD") ? getenv("ZT_READY_FD") : "")
           << "\npid=" << getpid() << "\n";

    const std::string onTermSetting = conf.count("on_term") ? conf["on_term"] : "exit 0";
    if (onTermSetting != "default") {
        termExit = onTermSetting.rfind("exit ", 0) == 0 ? std::atoi(onTermSetting.c_str() + 5) : -1;
        struct sigaction action {};
        action.sa_handler = onTerm;
        sigaction(SIGTERM, &action, nullptr);
    }
    reportFd = open("report", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string text = report.str() + "ready\n";
    [[maybe_unused]] ssize_t n = write(reportFd, text.data(), text.size());

    const std::string serving = conf.count("serving") ? conf["serving"] : "at once";
    if (serving != "never" && getenv("ZT_READY_FD")) {
        if (serving == "after go")
            while (access("go", F_OK) != 0) usleep(10000);
        const int readyFd = std::atoi(getenv("ZT_READY_FD"));
        static const char word[] = "READY=1\n";
        n = write(readyFd, word, sizeof word - 1);
        close(readyFd);
    }

    const std::string onStart = conf.count("on_start") ? conf["on_start"] : "wait";
    if (onStart == "abort") {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        abort();
    }
    if (onStart.rfind("exit ", 0) == 0) return std::atoi(onStart.c_str() + 5);
    for (;;) pause();
}
