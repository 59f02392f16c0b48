#include "ServerProgram.h"

#include "HostRules.h"
#include "PostgresCommands.h"
#include "ServerConfig.h"
#include "process/Process.h"
#include "process/SignalChannel.h"
#include "session/NetworkUserName.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zt::server {

namespace {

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

// Runs a program to its end; a quit request meanwhile is passed on to it as `quitSignal`, and so is the end
// of ztserver itself. An end that nobody asked for is told in one line, under the program's `name`.
ChildEnd RunToEnd(const std::string &name, const std::vector<std::string> &argv,
                  const process::SpawnOptions &options, process::SignalChannel &signals, int quitSignal,
                  const std::string &input = {}) {
    ChildEnd end;
    Descriptor readEnd, writeEnd;
    process::SpawnOptions spawnOptions = options;
    spawnOptions.parentDeathSignal = quitSignal;
    if (!input.empty()) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            say("cannot start " + argv[0] + ": " + process::ErrorText(errno));
            end.exitStatus = 1;
            return end;
        }
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
        spawnOptions.standardInput = fds[0];
    }
    const process::SpawnResult started = process::Spawn(argv, spawnOptions);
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
    while (!waitStatus) {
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
    end.exitStatus = process::ExitStatusOf(*waitStatus);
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

}  // namespace

int RunServer(int argc, char **argv) {
    if (geteuid() == 0) {
        say("refusing to run the database as root: start ztserver as an unprivileged user "
            "(the service's unit names one with User=)");
        return kExitConfig;
    }
    if (argc != 2) {
        say("usage: ztserver <configuration file>");
        return kExitUsage;
    }
    ServerConfig config;
    try {
        config = LoadServerConfig(argv[1], ZT_PG_BINDIR);
    } catch (const ConfigError &e) {
        say(e.what());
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
    return RunToEnd("PostgreSQL", PostgresCommand(config), {}, signals, SIGINT).exitStatus;
}

}  // namespace zt::server
