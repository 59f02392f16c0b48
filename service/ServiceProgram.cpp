#include "ServiceProgram.h"

#include "ServiceFolder.h"
#include "ServiceLog.h"
#include "process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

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
    return std::string("ztsvcctl runs as the systemd service ") + kServiceName +
           ": it reports to systemd through the socket that systemd names in NOTIFY_SOCKET, and it was started "
           "without one.\n"
           "Start the service with\n    sudo systemctl start " + kServiceName +
           "\nor run the database server by hand with its configuration, as the user that owns the database "
           "(zentary for the installed service):\n    sudo -u zentary " +
           here + kServerProgram + " " + here + kServerConfigFile + "\n";
}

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

    process::SpawnOptions options;
    options.workingDirectory = folder.empty() ? "." : folder;
    // The notify socket is the service's own line to the manager; the server must not speak on it.
    options.environment = process::EnvironmentWithout(kNotifySocket);
    // A service that is killed still asks its server to quit.
    options.parentDeathSignal = SIGTERM;
    const process::SpawnResult started = process::Spawn({ServerProgramPath(folder), kServerConfigFile}, options);
    if (started.error) return Fail("CreateProcess", started.error);
    server_ = started.pid;

    status_.currentState = ServiceState::Running;
    status_.controlsAccepted = kAcceptStop | kAcceptShutdown;
    ReportStatus(0, 0, 0, 0);

    const int waitStatus = WaitForServer();
    // ztserver tells a crash of its PostgreSQL; its own end, unasked, is told here.
    if (!stopRequested_ && waitStatus != 0)
        ReportLine(std::string(kServerProgram) + " ended unexpectedly with " + process::WaitStatusText(waitStatus));

    status_.currentState = ServiceState::Stopped;
    status_.controlsAccepted = 0;
    ReportStatus(0, ServerExitCode(waitStatus, stopRequested_), 0, 0);
    return ServiceExitStatus(status_);
}

void ZentaryService::ServiceCtrlHandler(ServiceControl control) {
    if (status_.currentState == ServiceState::Running &&
        (control == ServiceControl::Stop || control == ServiceControl::Shutdown)) {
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

int RunServiceProgram() {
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
