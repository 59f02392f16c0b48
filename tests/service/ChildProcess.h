#pragma once
// Helpers of the tests that start programs: a program in a process group of its own with its output in a
// file (whatever still runs when the object goes is killed with its whole group, so a failing test leaves
// nothing behind), throwaway folders, and the user a test runs PostgreSQL as.

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace zt::testing {

struct ChildOptions {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // "NAME=value" entries added to the test's own
    std::vector<std::string> unset;        // variables the child does not get
    std::string outputFile;                // standard output and error; empty: the test's own
    std::optional<std::string> user;       // run as this user (the test must be root)
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions &options);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }
    int startError() const { return error_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !waitStatus_; }

    // The wait status once the program has ended within `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    void signal(int number) const;

private:
    pid_t pid_ = -1;
    int error_ = 0;
    std::optional<int> waitStatus_;
};

// Polls `condition` until it holds or `timeout` passes.
bool WaitUntil(std::chrono::milliseconds timeout, const auto &condition) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A fresh folder under /tmp (short, so that socket paths fit), removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + '/' + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &text);
void CopyProgram(const std::string &from, const std::string &to);
bool FileExists(const std::string &path);

// The user a test runs PostgreSQL as: nothing when the test is not root (it runs as itself), else
// "postgres". `available` is false when the test is root and that user does not exist.
std::optional<std::string> DatabaseUser(bool &available);

// Hands a path over to a user; nothing to do for the test's own.
void GiveTo(const std::string &path, const std::optional<std::string> &user);

// A TCP port on the loopback address that nothing listened on a moment ago.
int FreePort();

struct Psql {
    int exitStatus = -1;  // -1: did not end by itself within `timeout`
    std::string output;
};

// psql on the database "zentary" over the local socket in `socketFolder`, as `user` (who logs in by that
// name); its output passes through `outputFile`.
Psql RunPsql(const std::string &binFolder, const std::string &socketFolder, int port, const std::string &sql,
             const std::string &outputFile, const std::optional<std::string> &user, std::chrono::milliseconds timeout);

// psql with a connection string of libpq ("host=127.0.0.1 port=5432 dbname=zentary user=ada ..."), as `user`.
Psql RunPsqlOn(const std::string &binFolder, const std::string &connection, const std::string &sql,
               const std::string &outputFile, const std::optional<std::string> &user,
               std::chrono::milliseconds timeout);

}  // namespace zt::testing
