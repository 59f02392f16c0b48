#include "ServerProgram.h"

#include "HostRules.h"
#include "PostgresCommands.h"
#include "ServerConfig.h"
#include "process/Process.h"
#include "process/SignalChannel.h"
#include "session/NetworkUserName.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zt::server {

namespace {

constexpr const char *kUsage =
    "usage: ztserver <configuration file>\n"
    "Brings up PostgreSQL for the Zentary office database that the file names (data, listen, port, networks,\n"
    "bindir), making the database cluster on the first start, and runs it until asked to quit (SIGTERM).\n"
    "The service ZentaryServer starts it; started by hand, it runs as the user that owns the data folder.\n";

void say(const std::string &text) {
    std::cerr << "ztserver: " << text << std::endl;
}

struct ChildEnd {
    int exitStatus = 0;
    bool quitRequested = false;
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// What the service gave ztserver to tell it that the database accepts connections: a descriptor, written
// once. Taken out of the environment, so that none of PostgreSQL's programs sees it.
class ReadyNotice {
public:
    ReadyNotice() {
        const char *value = std::getenv(process::kReadyDescriptorVariable);
        if (!value) return;
        const std::string_view text(value);
        int fd = -1;
        const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
        unsetenv(process::kReadyDescriptorVariable);
        if (error != std::errc() || rest != text.data() + text.size() || fd < 3) return;
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) fd_.reset(fd);
    }
    bool wanted() const { return fd_.get() >= 0; }
    void tell() {
        if (!wanted()) return;
        // The service counts a start whose word never came as failed: nothing more to do on a failure.
        process::WriteAll(fd_.get(), "READY=1\n");
        fd_.reset();
    }

private:
    Descriptor fd_;
};

// While a program runs: `serving` tells whether it serves yet, looked at now and then until it does, and
// `tell` is called once then. Its standard error is passed on line by line meanwhile; a line that
// `refuses` the start before it serves ends the program with a failure instead.
struct ServingWatch {
    std::function<bool(pid_t)> serving;
    std::function<void()> tell;
    std::function<bool(std::string_view)> refuses;
};

// What comes from `from` passes on to this process's standard error; `pending` keeps a line not yet
// ended. Tells whether a whole line was one that `refuses` holds up.
bool RelayLines(int from, std::string &pending, const std::function<bool(std::string_view)> &refuses) {
    bool refused = false;
    char buffer[4096];
    ssize_t got;
    while ((got = read(from, buffer, sizeof buffer)) > 0) {
        process::WriteAll(2, std::string_view(buffer, static_cast<std::size_t>(got)));
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            if (refuses && refuses(std::string_view(pending).substr(0, end))) refused = true;
            pending.erase(0, end + 1);
        }
    }
    return refused;
}

// Runs a program to its end; a quit request meanwhile is passed on to it as `quitSignal`, and so is the end
// of ztserver itself. An end that nobody asked for is told in one line, under the program's `name`.
ChildEnd RunToEnd(const std::string &name, const std::vector<std::string> &argv,
                  const process::SpawnOptions &options, process::SignalChannel &signals, int quitSignal,
                  const std::string &input = {}, ServingWatch *watch = nullptr) {
    ChildEnd end;
    Descriptor readEnd, writeEnd;
    process::SpawnOptions spawnOptions = options;
    spawnOptions.parentDeathSignal = quitSignal;
    const auto openPipe = [&](Descriptor &from, Descriptor &to) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            say("cannot start " + argv[0] + ": " + process::ErrorText(errno));
            return false;
        }
        from.reset(fds[0]);
        to.reset(fds[1]);
        return true;
    };
    if (!input.empty()) {
        if (!openPipe(readEnd, writeEnd)) return {1, false};
        spawnOptions.standardInput = readEnd.get();
    }
    Descriptor errorsRead, errorsWrite;
    if (watch) {
        if (!openPipe(errorsRead, errorsWrite)) return {1, false};
        fcntl(errorsRead.get(), F_SETFL, O_NONBLOCK);
        spawnOptions.standardError = errorsWrite.get();
    }
    const process::SpawnResult started = process::Spawn(argv, spawnOptions);
    errorsWrite.reset();
    if (started.error) {
        say("cannot start " + argv[0] + ": " + process::ErrorText(started.error));
        end.exitStatus = 1;
        return end;
    }
    if (!input.empty()) {
        readEnd.reset();
        // The statements are far smaller than a pipe's buffer: the write does not wait for the child. A
        // child that ended before reading them is told below by its exit status.
        if (int error = process::WriteAll(writeEnd.get(), input))
            say("cannot pass statements to " + name + ": " + process::ErrorText(error));
        writeEnd.reset();
    }
    std::optional<int> waitStatus;
    std::string pending;
    bool refused = false;
    while (!waitStatus) {
        // Looked at before the lines are read: all that was written before it served is in the pipe then.
        const bool serving = watch && watch->serving(started.pid);
        if (errorsRead.get() >= 0 && RelayLines(errorsRead.get(), pending, watch ? watch->refuses : nullptr) &&
            watch) {
            refused = true;
            watch = nullptr;
            kill(started.pid, quitSignal);
        }
        if (serving && watch) {
            watch->tell();
            watch = nullptr;
            continue;
        }
        // PostgreSQL tells nobody when it is ready: its file is looked at again soon, or at a signal.
        pollfd watched[2] = {{signals.fd(), POLLIN, 0}, {errorsRead.get(), POLLIN, 0}};
        if (poll(watched, errorsRead.get() >= 0 ? 2 : 1, watch ? 50 : -1) <= 0) continue;
        if (!(watched[0].revents & POLLIN)) {
            // The pipe's end, once every PostgreSQL process has closed it: no more to relay.
            if (watched[1].revents & POLLHUP) {
                RelayLines(errorsRead.get(), pending, nullptr);
                errorsRead.reset();
            }
            continue;
        }
        const int signal = signals.next();
        if (signal == SIGCHLD) {
            waitStatus = process::TryReap(started.pid);
        } else if (signal == SIGTERM || signal == SIGINT) {
            end.quitRequested = true;
            kill(started.pid, quitSignal);
        } else if (signal < 0) {
            int status = 0;
            while (waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
            }
            waitStatus = status;
        }
    }
    if (errorsRead.get() >= 0) RelayLines(errorsRead.get(), pending, nullptr);
    end.exitStatus = process::ExitStatusOf(*waitStatus);
    if (refused && !end.quitRequested) {
        say(name + " could not listen on every address it was given: the start fails");
        end.exitStatus = 1;
        return end;
    }
    if (end.exitStatus != 0 && !end.quitRequested)
        say(name + " ended unexpectedly with " + process::WaitStatusText(*waitStatus));
    return end;
}

std::string HostName() {
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
    return name;
}

int AppendTo(const std::string &path, const std::string &text) {
    Descriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (file.get() < 0) return errno;
    if (int error = process::WriteAll(file.get(), text)) return error;
    return fsync(file.get()) == 0 ? 0 : errno;
}

bool HoldsCluster(const std::string &folder) {
    std::error_code ec;
    return fs::exists(fs::path(folder) / "PG_VERSION", ec);
}

// The cluster is made beside the data folder and moved into place only once the database exists, so an
// interrupted first start leaves nothing half-made behind.
ChildEnd CreateCluster(const ServerConfig &config, process::SignalChannel &signals) {
    const std::string staging = config.dataFolder + ".new";
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (ec) {
        say("cannot remove the unfinished cluster " + staging + ": " + ec.message());
        return {1, false};
    }
    say("creating the database cluster in " + config.dataFolder);
    // Their chatter on standard output speaks of the staging folder; their errors still reach the log.
    Descriptor devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
    process::SpawnOptions options;
    options.standardOutput = devNull.get();
    ChildEnd end = RunToEnd("initdb", InitdbCommand(config, staging), options, signals, SIGTERM);
    if (end.exitStatus != 0 || end.quitRequested) return end;

    // The workstations' traffic is encrypted from the first start on: libpq's default asks for TLS.
    end = RunToEnd("openssl", CertificateCommand(ZT_OPENSSL, staging, HostName()), options, signals, SIGTERM);
    if (end.exitStatus != 0 || end.quitRequested) {
        if (!end.quitRequested) say("cannot make the certificate of the cluster");
        return end;
    }
    if (int error = AppendTo(staging + "/postgresql.conf", TlsSettings())) {
        say("cannot turn TLS on in " + staging + "/postgresql.conf: " + process::ErrorText(error));
        return {1, false};
    }

    end = RunToEnd("PostgreSQL (single-user)", SingleUserCommand(config, staging, "template1"), options, signals,
                   SIGTERM,
                   CreateDatabaseStatements());
    if (end.exitStatus != 0 || end.quitRequested) {
        if (!end.quitRequested) say(std::string("cannot create the database ") + kDatabaseName);
        return end;
    }
    end = RunToEnd("PostgreSQL (single-user)", SingleUserCommand(config, staging, kDatabaseName), options,
                   signals, SIGTERM,
                   ShareDatabaseStatements());
    if (end.exitStatus != 0 || end.quitRequested) {
        if (!end.quitRequested)
            say(std::string("cannot let ") + kUsersRole + " create tables in the database " + kDatabaseName);
        return end;
    }
    fs::rename(staging, config.dataFolder, ec);
    if (ec) {
        say("cannot move the new cluster to " + config.dataFolder + ": " + ec.message());
        return {1, false};
    }
    return end;
}

enum class LockEnd { Held, Quit, Failed };

// First starts on one data folder take turns: an flock on its parent folder, where the cluster is staged,
// held in `lock` until the cluster is in place. Waiting still honours a quit request.
LockEnd LockParentFolder(const ServerConfig &config, process::SignalChannel &signals, Descriptor &lock) {
    const std::string parent = fs::path(config.dataFolder).parent_path().string();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        say("cannot create the folder " + parent + ": " + ec.message());
        return LockEnd::Failed;
    }
    lock.reset(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0) {
        say("cannot open the folder " + parent + ": " + process::ErrorText(errno));
        return LockEnd::Failed;
    }
    bool told = false;
    for (;;) {
        if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return LockEnd::Held;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            say("cannot lock the folder " + parent + ": " + process::ErrorText(errno));
            return LockEnd::Failed;
        }
        if (!told) say("another ztserver is preparing the data folder " + config.dataFolder + "; waiting for it");
        told = true;
        // An flock cannot be waited for beside the signals, so the lock is tried again now and then.
        pollfd watched{signals.fd(), POLLIN, 0};
        if (poll(&watched, 1, 100) > 0) {
            const int signal = signals.next();
            if (signal == SIGTERM || signal == SIGINT) return LockEnd::Quit;
        }
    }
}

// Why the data folder can be neither used nor made, before anything is made: a file in its place, or a
// folder the service's user cannot read (it would look like a folder without a cluster). Empty when it
// can be used or made.
std::string UnusableDataFolder(const std::string &folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return "cannot look at the data folder " + folder + ": " + process::ErrorText(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "the data folder " + folder + " is not a folder; name a folder, or a new one";
    if (faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) == 0) return {};
    if (errno != EACCES) return "cannot read the data folder " + folder + ": " + process::ErrorText(errno);
    const std::optional<std::string> self = session::NetworkUserName();
    const std::string user = self ? *self : "uid " + std::to_string(geteuid());
    const passwd *owner = getpwuid(st.st_uid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "the data folder " + folder + " cannot be read by the user " + user + " that ztserver runs as: it " +
           "belongs to " + (owner ? std::string(owner->pw_name) : "uid " + std::to_string(st.st_uid)) +
           " with mode " + mode + ", and PostgreSQL needs it to belong to " + user + " with mode 0700 (chown -R " +
           user + " " + folder + "; chmod 0700 " + folder + ")";
}

}  // namespace

int RunServer(int argc, char **argv) {
    const std::string_view argument = argc == 2 ? argv[1] : "";
    if (argument == "--help") {
        std::cout << kUsage << std::flush;
        return 0;
    }
    // A file name that looks like an option is far more likely a mistyped option.
    if (argc != 2 || argument.starts_with('-')) {
        std::cerr << kUsage << std::flush;
        return kExitUsage;
    }
    if (geteuid() == 0) {
        say("refusing to run the database as root: start ztserver as an unprivileged user "
            "(the service's unit names one with User=)");
        return kExitConfig;
    }
    ReadyNotice ready;
    ServerConfig config;
    try {
        config = LoadServerConfig(argv[1], ZT_PG_BINDIR);
    } catch (const ConfigError &e) {
        say(e.what());
        return kExitConfig;
    }

    if (const std::string refused = UnusableDataFolder(config.dataFolder); !refused.empty()) {
        say(refused + " (\"data\" in " + argv[1] + ")");
        return kExitConfig;
    }
    std::error_code ec;
    if (!HoldsCluster(config.dataFolder) && fs::exists(config.dataFolder, ec) &&
        !fs::is_empty(config.dataFolder, ec)) {
        say("the data folder " + config.dataFolder + " holds files but no database cluster; " +
            "name an empty or new folder");
        return kExitConfig;
    }

    process::SignalChannel signals = process::SignalChannel::open({SIGTERM, SIGINT, SIGCHLD});
    if (!signals.isOpen()) {
        say("cannot watch for signals: " + process::ErrorText(signals.error()));
        return 1;
    }
    if (!HoldsCluster(config.dataFolder)) {
        Descriptor lock;
        const LockEnd locked = LockParentFolder(config, signals, lock);
        // A quit request during the first start is honoured: nothing is lost, the next start begins again.
        if (locked == LockEnd::Quit) return 0;
        ChildEnd created{locked == LockEnd::Failed ? 1 : 0, false};
        // Another first start may have made the cluster meanwhile.
        if (locked == LockEnd::Held && !HoldsCluster(config.dataFolder)) created = CreateCluster(config, signals);
        if (created.quitRequested) return 0;
        if (created.exitStatus != 0) {
            say("cannot prepare the data folder " + config.dataFolder + " (\"data\" in " + argv[1] + ")");
            return created.exitStatus;
        }
    }
    // The cluster's superuser bears the name of the user who ran initdb: the service's own.
    const std::optional<std::string> serviceUser = session::NetworkUserName();
    if (!serviceUser || serviceUser->find('"') != std::string::npos) {
        say("cannot tell the login name of the user ztserver runs as, which pg_hba.conf lets in over the local socket");
        return 1;
    }
    if (const std::string error = UpdateHostRules(config.dataFolder, *serviceUser, config.networks); !error.empty()) {
        say(error);
        return 1;
    }
    // PostgreSQL's fast shutdown is its SIGINT.
    // Read before the spawn, so that no postmaster of this start can have started earlier.
    const std::time_t spawned = std::time(nullptr);
    ServingWatch watch{[&](pid_t postmaster) { return AcceptsConnections(config.dataFolder, postmaster, spawned); },
                       [&] { ready.tell(); },
                       // A port another program holds on one address leaves the workstations that use it without
                       // a server. An address the machine lacks (::1 where IPv6 is off) is no such failure. The
                       // cluster's messages are in English (initdb's C locale).
                       [](std::string_view line) {
                           return line.find("could not bind") != std::string_view::npos &&
                                  line.find("Address already in use") != std::string_view::npos;
                       }};
    return RunToEnd("PostgreSQL", PostgresCommand(config), {}, signals, SIGINT, {}, ready.wanted() ? &watch : nullptr)
        .exitStatus;
}

}  // namespace zt::server
