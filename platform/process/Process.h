#pragma once
// Starting and reaping child programs: the stand-in for process creation. A child gets an argument vector
// (never a shell), only the standard three descriptors (and, when asked, one more as its descriptor 3), the
// default signal mask and dispositions, and optionally a signal for when its parent ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace zt::process {

struct SpawnOptions {
    std::string workingDirectory;                      // empty: the caller's
    std::optional<std::vector<std::string>> environment;  // none: the caller's environment
    int standardInput = -1;                            // a descriptor to use as the child's, or -1: the caller's
    int standardOutput = -1;
    int standardError = -1;
    int parentDeathSignal = 0;  // sent to the child when this process ends (PR_SET_PDEATHSIG); 0: none
    int descriptor3 = -1;       // a descriptor the child gets as its descriptor 3, or -1: none
};

// The variable by which the service names to its server the descriptor on which the server writes
// "READY=1" once it serves; a server started otherwise finds none.
inline constexpr const char *kReadyDescriptorVariable = "ZT_READY_FD";

struct SpawnResult {
    pid_t pid = -1;
    int error = 0;  // errno-style code when the program could not be started
};

// argv[0] is the program's path; it is not looked up in PATH.
SpawnResult Spawn(const std::vector<std::string> &argv, const SpawnOptions &options = {});

// This process's environment without the variable `name`.
std::vector<std::string> EnvironmentWithout(const std::string &name);

// The child's wait status once it has ended, nothing while it runs. Never blocks.
std::optional<int> TryReap(pid_t pid);

// A wait status as a shell would show it: the exit code, or 128 + the signal that killed the program.
int ExitStatusOf(int waitStatus);

// Writes all of `data` to `fd`; 0, or the errno-style code of the failed write.
int WriteAll(int fd, std::string_view data);

// A wait status for a message: "exit status 1", "signal 9 (SIGKILL)".
std::string WaitStatusText(int waitStatus);

// The system's message text for an errno-style code.
std::string ErrorText(int error);

}  // namespace zt::process
