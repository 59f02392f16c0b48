#pragma once
// The service's status record and how it is told to the service manager: each report is one notify
// message that carries the whole record as its status text.

#include <cstdint>
#include <string>

namespace zt::service {

enum class ServiceState : std::uint32_t { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

inline constexpr std::uint32_t kServiceWin32OwnProcess = 16;
inline constexpr std::uint32_t kAcceptStop = 1;
inline constexpr std::uint32_t kAcceptShutdown = 4;

// Controls the service manager sends, and the signals that carry them here: SIGTERM and SIGQUIT stop,
// SIGINT shuts down, any other (SIGHUP, SIGUSR1) interrogates.
enum class ServiceControl { Stop = 1, Interrogate = 4, Shutdown = 5 };
ServiceControl ControlForSignal(int signal);

struct ServiceStatus {
    std::uint32_t serviceType = 0;
    ServiceState currentState = ServiceState::Stopped;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t win32ExitCode = 0;
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;  // milliseconds
};

const char *StateName(ServiceState state);

// "state=RUNNING type=16 controls=5 exit=0 specific=0 checkpoint=0 wait=0"
std::string StatusText(const ServiceStatus &status);

// The notify message for a report of the record: pending states extend the manager's time-out by the wait
// hint, running is ready, stopped tells the service's exit status.
std::string NotifyMessage(const ServiceStatus &status);

// What the service program ends with after its stopped report: the failed call's code, else the
// server's failure, else 0; always in the range a process exit status can carry.
int ServiceExitStatus(const ServiceStatus &status);

// The service-specific exit code for a server program that has ended: 0 when it ended cleanly (after a
// stop request by the quit signal or with status 0; on its own with status 0), else its exit status.
std::uint32_t ServerExitCode(int waitStatus, bool stopRequested);

}  // namespace zt::service
