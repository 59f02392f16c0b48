/*
 * Runs one thread that accepts connections on a kernel-chosen port of 127.0.0.1. For each
 * connection in turn, it opens a link to the target port, bound to the source address, and copies
 * bytes both ways until either side ends. The destructor wakes the thread through the stop pipe,
 * joins it and only then closes the descriptors.
 */
#include "LoopbackRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt::testing {

namespace {

// Port 0 here means any free port once bound.
sockaddr_in Loopback(const std::string &address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

// Passes what `from` has on to `to`; false when `from` has ended or either side failed.
bool Pass(int from, int to) {
    // Copies one read's worth, up to 16 KiB; write may take only part of it, so the loop resumes
    // at the offset until all n bytes are out.
    char buffer[16384];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
        const ssize_t written = write(to, buffer + done, static_cast<size_t>(n - done));
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

LoopbackRelay::LoopbackRelay(const std::string &sourceAddress, int targetPort)
    : source_(sourceAddress), target_(targetPort) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback("127.0.0.1", 0);
    socklen_t length = sizeof address;
    // Any failed step returns before port_ is set and the thread starts, so port() stays 0 and the
    // destructor only closes what was opened.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0)
        return;
    // getsockname reads back the port the kernel chose for port 0.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

LoopbackRelay::~LoopbackRelay() {
    if (thread_.joinable()) {
        // The byte is never read, so the pipe stays readable: it ends the relay loop, if one is
        // running, and then run's own poll.
        [[maybe_unused]] ssize_t n = write(stop_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
}

void LoopbackRelay::run() {
    for (;;) {
        pollfd watched[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 || watched[1].revents) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // relay blocks until this connection ends, so other clients wait in the listen backlog of
        // 4.
        relay(client);
        close(client);
    }
}

void LoopbackRelay::relay(int client) {
    const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to the source address with port 0 makes the target see the connection come from that
    // address.
    sockaddr_in source = Loopback(source_, 0), target = Loopback("127.0.0.1", target_);
    if (upstream < 0 || bind(upstream, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0 ||
        connect(upstream, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0) {
        if (upstream >= 0) close(upstream);
        return;
    }
    for (;;) {
        pollfd watched[] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(watched, 3, -1) < 0 || watched[2].revents) break;
        if (watched[0].revents && !Pass(client, upstream)) break;
        if (watched[1].revents && !Pass(upstream, client)) break;
    }
    close(upstream);
}

}  // namespace zt::testing
