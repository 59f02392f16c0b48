/*
 * Receives datagrams on a Unix socket that a service sends its status to, and parses each into
 * name=value lines plus the space-separated name=value words of its STATUS line. NotifyListener
 * owns the socket file, binding it on construction and removing it when it goes. NextReport waits
 * for one message and records a test failure, with the service's output, when none arrives.
 */
#include "NotifyListener.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zt::testing {

std::string NotifyReport::field(const std::string &name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::string NotifyReport::state() const {
    auto it = status.find("state");
    return it == status.end() ? std::string() : it->second;
}

long NotifyReport::record(const std::string &name) const {
    auto it = status.find(name);
    // A missing record gives -1; a value that is not a number makes std::stol throw.
    return it == status.end() ? -1 : std::stol(it->second);
}

// For "READY=1\nSTATUS=state=serving clients=3", fields READY is "1", status state is "serving"
// and record("clients") is 3; lines and words without "=" are skipped, and a repeated name keeps
// its last value.
NotifyReport ParseNotifyMessage(const std::string &message) {
    NotifyReport report;
    std::istringstream lines(message);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) report.fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    std::istringstream words(report.field("STATUS"));
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals != std::string::npos) report.status[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return report;
}

NotifyListener::NotifyListener(std::string path) : path_(std::move(path)) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL.
    if (fd_ < 0 || path_.size() >= sizeof address.sun_path) throw std::runtime_error("notify socket");
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // A socket file left by an earlier run would make bind fail.
    unlink(path_.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind " + path_);
    // The service may run as another user.
    chmod(path_.c_str(), 0666);
}

NotifyListener::~NotifyListener() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
}

std::optional<NotifyReport> NotifyListener::next(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // Zero or an error from poll means no message within timeout.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    char buffer[4096];
    // Reads exactly one datagram; any part beyond 4096 bytes is lost.
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return ParseNotifyMessage(std::string(buffer, static_cast<std::size_t>(n)));
}

NotifyReport NextReport(NotifyListener &listener, std::chrono::milliseconds timeout, const std::string &outputFile) {
    std::optional<NotifyReport> report = listener.next(timeout);
    if (!report) {
        // ADD_FAILURE does not stop the test; the empty report it gets back yields empty fields
        // and state.
        ADD_FAILURE() << "no report; output:\n" << ReadFile(outputFile);
        return {};
    }
    return *report;
}

}  // namespace zt::testing
