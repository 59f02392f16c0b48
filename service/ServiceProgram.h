#pragma once
// The service "ZentaryServer": starts ztserver from the service program's own folder, reports its status
// to the service manager (running once the server says that the database accepts connections), passes
// stop and shutdown on to the server as its quit signal, and reports the service stopped once the server
// has ended; a server that ends before it served is a failed start.
//
// One thread owns the status record: controls arrive as signals on a signal channel, which the main
// routine reads while it waits for the server, so the handler never runs beside another writer.

#include "ServiceStatus.h"
#include "process/SignalChannel.h"

#include <string_view>

#include <sys/types.h>

namespace zt::service {

class ZentaryService {
public:
    // The main routine; returns the service program's exit status.
    int ServiceMain();

    // Handles one control from the service manager.
    void ServiceCtrlHandler(ServiceControl control);

private:
    // Stores the four values, sends the whole record; 0 or the error code of the failed send.
    int ReportStatus(std::uint32_t win32ExitCode, std::uint32_t serviceSpecificExitCode, std::uint32_t checkPoint,
                     std::uint32_t waitHint);
    int SendStatus();
    int Fail(std::string_view functionName, int error);
    // Waits for the server's end, handling controls and its word that it serves meanwhile.
    int WaitForServer();
    // The server serves: the start is done.
    void ServerReady();

    ServiceStatus status_;
    process::SignalChannel controls_;
    pid_t server_ = -1;
    int readyFd_ = -1;  // where the server tells that it serves, until it has
    bool stopRequested_ = false;
};

// The program, which takes no arguments: --help prints its usage, anything else is refused with it. Without
// a service manager to report to, it logs "StartServiceCtrlDispatcher" in the journal, tells on standard
// error how the service and the server are started instead, and ends.
int RunServiceProgram(int argc, char **argv);

}  // namespace zt::service
