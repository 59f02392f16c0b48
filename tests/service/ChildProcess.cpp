/*
 * Starts test programs with posix_spawn in a process group of their own, with a merged
 * environment, an optional output file and an optional switch of user through setpriv, and kills
 * and reaps that group when the ChildProcess goes. waitFor caches the wait status, so signal and
 * the destructor know the process is already reaped. Each psql run is one such child whose output
 * is read back from its file afterwards.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zt::testing {

namespace fs = std::filesystem;

ChildProcess::ChildProcess(const ChildOptions &options) {
    std::vector<std::string> argv;
    if (options.user) {
        // setpriv switches to the user's uid and gid and that user's groups, then runs what
        // follows "--"; posix_spawn gets no PATH search, so argv[0] must be a path.
        argv = {"/usr/bin/setpriv", "--reuid=" + *options.user, "--regid=" + *options.user, "--init-groups", "--"};
    }
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());

    std::vector<std::string> env;
    // An inherited entry is dropped when its name is unset, or when an added entry sets the same
    // name, so the added value replaces it instead of appearing twice.
    auto dropped = [&](std::string_view entry) {
        for (const std::string &name : options.unset)
            if (entry.starts_with(name + '=')) return true;
        for (const std::string &added : options.environment)
            if (entry.starts_with(added.substr(0, added.find('=') + 1))) return true;
        return false;
    };
    for (char **e = environ; *e; ++e)
        if (!dropped(*e)) env.emplace_back(*e);
    env.insert(env.end(), options.environment.begin(), options.environment.end());

    // These pointers point into the strings of argv and env, which stay unchanged until
    // posix_spawn has returned.
    std::vector<char *> args, envp;
    for (std::string &a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (!options.outputFile.empty()) {
        // Descriptor 1 is opened in append mode and 2 is made a copy of it, so both streams go to
        // the same file, after whatever it held already.
        posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0666);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Process group 0 makes the child the leader of a new group whose id is its pid; the
    // destructor relies on this to kill with -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    error_ = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data());
    // error_ keeps posix_spawn's error number; pid_ -1 makes started() false and the other methods
    // do nothing.
    if (error_) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    // The group also holds what the program started.
    kill(-pid_, SIGKILL);
    // Only a child that waitFor has not already reaped is waited for here, so its zombie is
    // removed.
    if (!waitStatus_) {
        int status;
        waitpid(pid_, &status, 0);
    }
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    if (pid_ <= 0 || waitStatus_) return waitStatus_;
    // Polls with WNOHANG until the child is reaped; the status is cached because a reaped pid
    // cannot be waited for again.
    WaitUntil(timeout, [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) waitStatus_ = status;
        return waitStatus_.has_value();
    });
    return waitStatus_;
}

void ChildProcess::signal(int number) const {
    // Only the leader gets the signal, not its group, and none is sent once it is reaped.
    if (pid_ > 0 && !waitStatus_) kill(pid_, number);
}

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place and creates the folder for its owner alone.
    char pattern[] = "/tmp/zt-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Other users (the database's) must reach what a test hands them inside.
    fs::permissions(path_, fs::perms(0755));
}

TempFolder::~TempFolder() {
    // The error_code form keeps the destructor from throwing.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ReadFile(const std::string &path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void CopyProgram(const std::string &from, const std::string &to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms(0755));
}

bool FileExists(const std::string &path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::string> DatabaseUser(bool &available) {
    // Not being root counts as available: the test runs the database as itself.
    available = true;
    if (geteuid() != 0) return std::nullopt;
    available = getpwnam("postgres") != nullptr;
    return std::string("postgres");
}

void GiveTo(const std::string &path, const std::optional<std::string> &user) {
    if (!user) return;
    const passwd *pw = getpwnam(user->c_str());
    if (!pw) throw std::runtime_error("no user " + *user);
    if (chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown failed: " + path);
}

namespace {

Psql RunPsqlWith(const std::string &binFolder, const std::vector<std::string> &connection, const std::string &sql,
                 const std::string &outputFile, const std::optional<std::string> &user,
                 std::chrono::milliseconds timeout) {
    // The child appends to the file, so output of an earlier run is removed first.
    std::remove(outputFile.c_str());
    // -X skips psqlrc, -A and -t print bare unaligned rows, and ON_ERROR_STOP=1 makes a failing
    // statement end psql with a nonzero exit.
    std::vector<std::string> argv{binFolder + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1"};
    argv.insert(argv.end(), connection.begin(), connection.end());
    argv.insert(argv.end(), {"-c", sql});
    ChildProcess client({argv, {}, {}, outputFile, user});
    Psql result;
    // On timeout, or when a signal ended psql, exitStatus stays -1; client's destructor then kills
    // its group on return.
    if (std::optional<int> status = client.waitFor(timeout); status && WIFEXITED(*status))
        result.exitStatus = WEXITSTATUS(*status);
    result.output = ReadFile(outputFile);
    return result;
}

}  // namespace

Psql RunPsql(const std::string &binFolder, const std::string &socketFolder, int port, const std::string &sql,
             const std::string &outputFile, const std::optional<std::string> &user, std::chrono::milliseconds timeout) {
    // A host starting with "/" names the socket folder, and the port picks the socket file in it.
    return RunPsqlWith(binFolder, {"-h", socketFolder, "-p", std::to_string(port), "-d", "zentary"}, sql, outputFile,
                       user, timeout);
}

Psql RunPsqlOn(const std::string &binFolder, const std::string &connection, const std::string &sql,
               const std::string &outputFile, const std::optional<std::string> &user,
               std::chrono::milliseconds timeout) {
    return RunPsqlWith(binFolder, {"-d", connection}, sql, outputFile, user, timeout);
}

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads; 0 is
    // returned when any step fails.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

}  // namespace zt::testing
