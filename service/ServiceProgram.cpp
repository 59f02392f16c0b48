#include "ServiceProgram.h"

#include "ServiceFolder.h"
#include "ServiceLog.h"
#include "process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace zt::service {

namespace {

constexpr const char *kNotifySocket = "NOTIFY_SOCKET";

std::string OwnProgramPath(int &error) {
    std::string path(4096, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) {
            error = errno;
            return {};
        }
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// What a person who started the service program at a terminal is told instead of a failed call.
std::string StartedByHandText() {
    int error = 0;
    const std::string folder = ServiceFolder(OwnProgramPath(error));
    const std::string here = folder.empty() ? std::string() : folder == "/" ? folder : folder + "/";
    const std::string config = here + kServerConfigFile;
    // An install has the file (a link to /etc/zentary/ztserver.conf); a build tree has none.
    struct stat st {};
    const bool present = stat(config.c_str(), &st) == 0;
    return std::string("ztsvcctl runs as the systemd service ") + kServiceName +
           ": it reports to systemd through the socket that systemd names in NOTIFY_SOCKET, and it was started "
           "without one.\n"
           "Start the service with\n    sudo systemctl start " + kServiceName +
           "\nor run the database server by hand with its configuration, as the user that owns the database "
           "(zentary for the installed service):\n    sudo -u zentary " +
           here + kServerProgram + " " + config + "\n" +
           (present ? std::string()
                    : "There is no " + config + " yet: make it first, from packaging/ztserver.conf of the sources "
                      "(its data folder must be one that user may write in).\n");
}

constexpr const char *kUsage =
    "usage: ztsvcctl\n"
    "The database server service ZentaryServer: systemd starts it (Type=notify) and it takes no arguments. It\n"
    "starts ztserver with the ztserver.conf of its own folder, reports the service running once the database\n"
    "accepts connections, and passes a stop on to ztserver.\n";

}  // namespace

int ZentaryService::ServiceMain() {
    status_.serviceType = kServiceWin32OwnProcess;
    status_.controlsAccepted = 0;

    // Every signal that would otherwise end the service and orphan its server arrives as a control.
    controls_ = process::SignalChannel::open({SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGCHLD});
    if (!controls_.isOpen()) return Fail("RegisterServiceCtrlHandler", controls_.error());

    status_.currentState = ServiceState::StartPending;
    if (int e = ReportStatus(0, 0, 1, 3000)) return e;

    int error = 0;
    const std::string programPath = OwnProgramPath(error);
    if (programPath.empty()) return Fail("GetModuleFileName", error ? error : ENOENT);
    const std::string folder = ServiceFolder(programPath);

    // The service is running once the database accepts connections, which only the server can tell: it
    // writes "READY=1" on this pipe then. A workstation started right after the start must find it.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return Fail("CreateProcess", errno);
    process::SpawnOptions options;
    options.workingDirectory = folder.empty() ? "." : folder;
    // The notify socket is the service's own line to the manager; the server must not speak on it.
    options.environment = process::EnvironmentWithout(kNotifySocket);
    options.environment->push_back(std::string(process::kReadyDescriptorVariable) + "=3");
    options.descriptor3 = ready[1];
    // A service that is killed still asks its server to quit.
    options.parentDeathSignal = SIGTERM;
    const process::SpawnResult started = process::Spawn({ServerProgramPath(folder), kServerConfigFile}, options);
    close(ready[1]);
    if (started.error) {
        close(ready[0]);
        return Fail("CreateProcess", started.error);
    }
    server_ = started.pid;
    readyFd_ = ready[0];

    const int waitStatus = WaitForServer();
    if (readyFd_ >= 0) close(readyFd_);
    const bool failedStart = status_.currentState == ServiceState::StartPending && !stopRequested_;
    std::uint32_t code = ServerExitCode(waitStatus, stopRequested_);
    if (failedStart) {
        // Never a start reported as done: systemctl start fails, and the journal says why.
        ReportLine(std::string(kServerProgram) + " ended with " + process::WaitStatusText(waitStatus) +
                   " before the database accepted connections");
        if (code == 0) code = 1;
    } else if (!stopRequested_ && waitStatus != 0) {
        // ztserver tells a crash of its PostgreSQL; its own end, unasked, is told here.
        ReportLine(std::string(kServerProgram) + " ended unexpectedly with " + process::WaitStatusText(waitStatus));
    }

    status_.currentState = ServiceState::Stopped;
    status_.controlsAccepted = 0;
    ReportStatus(0, code, 0, 0);
    return ServiceExitStatus(status_);
}

void ZentaryService::ServerReady() {
    if (status_.currentState != ServiceState::StartPending) return;
    status_.currentState = ServiceState::Running;
    status_.controlsAccepted = kAcceptStop | kAcceptShutdown;
    ReportStatus(0, 0, 0, 0);
}

void ZentaryService::ServiceCtrlHandler(ServiceControl control) {
    // A stop while the server is still starting (a first start runs initdb) is passed on too: systemd asks
    // once, and a service that waited for the start to end would be killed at the stop time-out.
    const bool stoppable =
        status_.currentState == ServiceState::Running || status_.currentState == ServiceState::StartPending;
    if (stoppable && (control == ServiceControl::Stop || control == ServiceControl::Shutdown)) {
        status_.currentState = ServiceState::StopPending;
        ReportStatus(0, 0, 1, 5000);
        stopRequested_ = true;
        kill(server_, SIGTERM);
        return;
    }
    if (status_.currentState == ServiceState::StartPending || status_.currentState == ServiceState::StopPending)
        ++status_.checkPoint;
    if (int e = SendStatus()) ReportError("SetServiceStatus", e);
}

int ZentaryService::ReportStatus(std::uint32_t win32ExitCode, std::uint32_t serviceSpecificExitCode,
                                 std::uint32_t checkPoint, std::uint32_t waitHint) {
    status_.win32ExitCode = win32ExitCode;
    status_.serviceSpecificExitCode = serviceSpecificExitCode;
    status_.checkPoint = checkPoint;
    status_.waitHint = waitHint;
    int e = SendStatus();
    if (e) ReportError("SetServiceStatus", e);
    return e;
}

int ZentaryService::SendStatus() {
    int r = sd_notify(0, NotifyMessage(status_).c_str());
    if (r > 0) return 0;
    return r < 0 ? -r : ENOTCONN;
}

int ZentaryService::Fail(std::string_view functionName, int error) {
    const int e = ReportError(functionName, error);
    status_.currentState = ServiceState::Stopped;
    ReportStatus(static_cast<std::uint32_t>(e), 0, 0, 0);
    return ServiceExitStatus(status_);
}

int ZentaryService::WaitForServer() {
    for (;;) {
        pollfd watched[2] = {{controls_.fd(), POLLIN, 0}, {readyFd_, POLLIN, 0}};
        if (poll(watched, readyFd_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (readyFd_ >= 0 && watched[1].revents) {
            char text[64];
            const ssize_t n = read(readyFd_, text, sizeof text);
            if (n > 0 && std::string_view(text, static_cast<std::size_t>(n)).find("READY=1") != std::string_view::npos)
                ServerReady();
            // Told once, in one write; an end of the pipe without it leaves the server's own end to tell.
            if (n >= 0 || errno != EINTR) {
                close(readyFd_);
                readyFd_ = -1;
            }
        }
        if (!watched[0].revents) continue;
        const int signal = controls_.next();
        if (signal < 0) break;
        if (signal == SIGCHLD) {
            if (auto waitStatus = process::TryReap(server_)) return *waitStatus;
            continue;
        }
        ServiceCtrlHandler(ControlForSignal(signal));
    }
    // The channel broke: still wait, without a time limit, for the server to end.
    int waitStatus = 0;
    while (waitpid(server_, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    return waitStatus;
}

int RunServiceProgram(int argc, char **argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage << std::flush;
        return 0;
    }
    if (argc > 1) {
        std::cerr << kUsage << std::flush;
        return 64;  // EX_USAGE, which the unit does not restart
    }
    const char *socket = std::getenv(kNotifySocket);
    if (!socket || !*socket) {
        // Started by hand: there is no service manager to connect to. The journal keeps the failed call;
        // the terminal gets words.
        JournalError("StartServiceCtrlDispatcher", ENOTCONN);
        const std::string text = StartedByHandText();
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        return ENOTCONN;
    }
    ZentaryService service;
    return service.ServiceMain();
}

}  // namespace zt::service
