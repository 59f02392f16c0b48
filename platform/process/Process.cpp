#include "process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace zt::process {

namespace {

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::vector<char *> pointersTo(const std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

SpawnResult Spawn(const std::vector<std::string> &argv, const SpawnOptions &options) {
    if (argv.empty()) return {-1, EINVAL};
    SpawnSetup setup;
    int error = 0;
    if (options.standardInput >= 0)
        error = error ? error : posix_spawn_file_actions_adddup2(&setup.actions, options.standardInput, 0);
    if (options.standardOutput >= 0)
        error = error ? error : posix_spawn_file_actions_adddup2(&setup.actions, options.standardOutput, 1);
    if (!options.workingDirectory.empty())
        error = error ? error
                      : posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory.c_str());
    // Whatever this process inherited or opened stays out of the child.
    error = error ? error : posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    error = error ? error : posix_spawnattr_setsigmask(&setup.attributes, &none);
    error = error ? error : posix_spawnattr_setsigdefault(&setup.attributes, &all);
    error = error ? error : posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error) return {-1, error};

    std::vector<char *> args = pointersTo(argv);
    std::vector<char *> env;
    if (options.environment) env = pointersTo(*options.environment);
    pid_t pid = -1;
    error = posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(),
                        options.environment ? env.data() : environ);
    if (error) return {-1, error};
    return {pid, 0};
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

std::string ErrorText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace zt::process
