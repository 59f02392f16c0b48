#include "process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zt::process {

namespace {

std::vector<char *> pointersTo(const std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void FailChild(int report, int error) {
    [[maybe_unused]] ssize_t n = write(report, &error, sizeof error);
    _exit(127);
}

// The child's side of Spawn, between fork and exec: async-signal-safe calls only. A failure is written to
// `report` as an errno value; a successful exec closes it.
[[noreturn]] void RunChild(char **args, char **envp, const SpawnOptions &options, pid_t parent, int report) {
    auto fail = [report](int error) { FailChild(report, error); };
    if (options.parentDeathSignal) {
        if (prctl(PR_SET_PDEATHSIG, options.parentDeathSignal) != 0) fail(errno);
        // The parent may have ended before the request took hold.
        if (getppid() != parent) _exit(128 + options.parentDeathSignal);
    }
    if (options.standardInput >= 0 && dup2(options.standardInput, 0) < 0) fail(errno);
    if (options.standardOutput >= 0 && dup2(options.standardOutput, 1) < 0) fail(errno);
    if (options.standardError >= 0 && dup2(options.standardError, 2) < 0) fail(errno);
    unsigned firstClosed = 3;
    if (options.descriptor3 >= 0) {
        // dup2 onto itself would leave the close-on-exec flag set.
        if (options.descriptor3 == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(options.descriptor3, 3) < 0) fail(errno);
        firstClosed = 4;
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) fail(errno);
    // Whatever this process inherited or opened stays out of the child (the report closes at exec).
    if (static_cast<unsigned>(report) > firstClosed)
        syscall(SYS_close_range, firstClosed, static_cast<unsigned>(report - 1), 0u);
    syscall(SYS_close_range, static_cast<unsigned>(report + 1), ~0u, 0u);

    // Default dispositions first, so that no inherited handler runs once the mask is cleared.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail(errno);

    execve(args[0], args, envp);
    FailChild(report, errno);
}

}  // namespace

SpawnResult Spawn(const std::vector<std::string> &argv, const SpawnOptions &options) {
    if (argv.empty()) return {-1, EINVAL};
    std::vector<char *> args = pointersTo(argv);
    std::vector<char *> env;
    if (options.environment) env = pointersTo(*options.environment);
    char **envp = options.environment ? env.data() : environ;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {-1, errno};
    // Above the standard three and descriptor 3, so that the child's dup2 onto them cannot hit the report.
    int readEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 4), writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 4);
    close(fds[0]);
    close(fds[1]);
    if (readEnd < 0 || writeEnd < 0) {
        const int error = errno;
        if (readEnd >= 0) close(readEnd);
        if (writeEnd >= 0) close(writeEnd);
        return {-1, error};
    }

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) RunChild(args.data(), envp, options, parent, writeEnd);
    const int forkError = errno;
    close(writeEnd);
    if (pid < 0) {
        close(readEnd);
        return {-1, forkError};
    }
    int error = 0;
    ssize_t n;
    do {
        n = read(readEnd, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(readEnd);
    if (n != static_cast<ssize_t>(sizeof error)) return {pid, 0};
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {-1, error};
}

std::vector<std::string> EnvironmentWithout(const std::string &name) {
    std::vector<std::string> result;
    const std::string prefix = name + '=';
    for (char **entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (!text.starts_with(prefix)) result.emplace_back(text);
    }
    return result;
}

std::optional<int> TryReap(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid) return status;
    return std::nullopt;
}

int ExitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 255;
}

int WriteAll(int fd, std::string_view data) {
    // A reader that went away must be a failed write, not a SIGPIPE that ends this program. The signal is
    // blocked in this thread only, and the one the write raises is taken back.
    sigset_t pipeSignal, previousMask, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    int error = 0;
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    if (error == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return error;
}

std::string WaitStatusText(int waitStatus) {
    if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) {
        const int signal = WTERMSIG(waitStatus);
        const char *name = sigabbrev_np(signal);
        return "signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "wait status " + std::to_string(waitStatus);
}

std::string ErrorText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace zt::process
