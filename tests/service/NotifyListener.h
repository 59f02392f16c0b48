#pragma once
// The test's own notify socket: stands where the service manager listens, and reads the reports back.

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zt::testing {

struct NotifyReport {
    std::map<std::string, std::string> fields;  // READY, STOPPING, EXTEND_TIMEOUT_USEC, EXIT_STATUS, STATUS...
    std::map<std::string, std::string> status;  // the record in STATUS: state, type, controls, exit, ...

    bool has(const std::string &name) const { return fields.count(name) != 0; }
    std::string field(const std::string &name) const;
    std::string state() const;
    long record(const std::string &name) const;  // a number of the record, -1 when missing
};

class NotifyListener {
public:
    explicit NotifyListener(std::string path);
    ~NotifyListener();
    NotifyListener(const NotifyListener &) = delete;
    NotifyListener &operator=(const NotifyListener &) = delete;

    const std::string &path() const { return path_; }
    std::string environment() const { return "NOTIFY_SOCKET=" + path_; }

    // The next report, or nothing when none came within `timeout`.
    std::optional<NotifyReport> next(std::chrono::milliseconds timeout);

private:
    std::string path_;
    int fd_ = -1;
};

NotifyReport ParseNotifyMessage(const std::string &message);

// The next report; a test failure, showing the programs' output, when none came within `timeout`.
NotifyReport NextReport(NotifyListener &listener, std::chrono::milliseconds timeout, const std::string &outputFile);

}  // namespace zt::testing
