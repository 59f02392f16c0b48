/*
 * Turns the service status record into what the service manager sees: a readable state name, a
 * one-line status text and a notify message built from the record's state and wait hint. It also
 * maps incoming signals to controls and derives the program's exit status from the record and the
 * server's wait status.
 */
#include "ServiceStatus.h"

#include "process/Process.h"

#include <csignal>

#include <sys/wait.h>

namespace zt::service {

ServiceControl ControlForSignal(int signal) {
    switch (signal) {
    case SIGTERM:
    case SIGQUIT: return ServiceControl::Stop;
    case SIGINT: return ServiceControl::Shutdown;
    // Any signal not listed, including unexpected ones, only asks for a fresh status report.
    default: return ServiceControl::Interrogate;
    }
}

const char *StateName(ServiceState state) {
    switch (state) {
    case ServiceState::Stopped: return "STOPPED";
    case ServiceState::StartPending: return "START_PENDING";
    case ServiceState::StopPending: return "STOP_PENDING";
    case ServiceState::Running: return "RUNNING";
    }
    return "UNKNOWN";
}

std::string StatusText(const ServiceStatus &s) {
    return std::string("state=") + StateName(s.currentState) + " type=" + std::to_string(s.serviceType) +
           " controls=" + std::to_string(s.controlsAccepted) + " exit=" + std::to_string(s.win32ExitCode) +
           " specific=" + std::to_string(s.serviceSpecificExitCode) + " checkpoint=" +
           std::to_string(s.checkPoint) + " wait=" + std::to_string(s.waitHint);
}

std::string NotifyMessage(const ServiceStatus &s) {
    std::string message;
    switch (s.currentState) {
    case ServiceState::Running: message += "READY=1\n"; break;
    case ServiceState::StopPending: message += "STOPPING=1\n"; break;
    case ServiceState::Stopped:
        if (s.win32ExitCode) message += "ERRNO=" + std::to_string(s.win32ExitCode) + "\n";
        message += "EXIT_STATUS=" + std::to_string(ServiceExitStatus(s)) + "\n";
        break;
    case ServiceState::StartPending: break;
    }
    // The wait hint is in milliseconds and is widened to 64 bits before the multiply, so a large
    // hint cannot overflow; a 3000 ms hint becomes EXTEND_TIMEOUT_USEC=3000000.
    if (s.waitHint && (s.currentState == ServiceState::StartPending || s.currentState == ServiceState::StopPending))
        message += "EXTEND_TIMEOUT_USEC=" + std::to_string(std::uint64_t(s.waitHint) * 1000) + "\n";
    message += "STATUS=" + StatusText(s);
    return message;
}

int ServiceExitStatus(const ServiceStatus &s) {
    // The failed call's code takes precedence over the server's; with exit 0 and specific 300 the
    // result is 255.
    std::uint32_t code = s.win32ExitCode ? s.win32ExitCode : s.serviceSpecificExitCode;
    // An exit status keeps only 8 bits: a larger code must not read as success.
    return code > 255 ? 255 : static_cast<int>(code);
}

std::uint32_t ServerExitCode(int waitStatus, bool stopRequested) {
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return 0;
    // A death by SIGTERM counts as clean only after a stop was requested.
    if (stopRequested && WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM) return 0;
    return static_cast<std::uint32_t>(process::ExitStatusOf(waitStatus));
}

}  // namespace zt::service
