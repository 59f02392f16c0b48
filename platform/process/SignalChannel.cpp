/*
 * Delivers chosen signals as numbers read from a signalfd: open blocks them in the calling thread,
 * then opens the descriptor; next reads one record per call. Moves hand the descriptor over and
 * leave -1 behind, so exactly one object closes it.
 */
#include "process/SignalChannel.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/signalfd.h>
#include <unistd.h>

namespace zt::process {

SignalChannel::~SignalChannel() {
    if (fd_ >= 0) close(fd_);
}

SignalChannel::SignalChannel(SignalChannel &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

SignalChannel &SignalChannel::operator=(SignalChannel &&other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed before the other's is taken.
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

SignalChannel SignalChannel::open(std::initializer_list<int> signals) {
    SignalChannel channel;
    sigset_t set;
    sigemptyset(&set);
    for (int s : signals) sigaddset(&set, s);
    // pthread_sigmask returns its error rather than setting errno.
    if (int e = pthread_sigmask(SIG_BLOCK, &set, nullptr)) {
        channel.error_ = e;
        return channel;
    }
    channel.fd_ = signalfd(-1, &set, SFD_CLOEXEC);
    // On failure the signals stay blocked in this thread.
    if (channel.fd_ < 0) channel.error_ = errno;
    return channel;
}

int SignalChannel::next() {
    signalfd_siginfo info;
    for (;;) {
        ssize_t n = read(fd_, &info, sizeof info);
        if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
        if (n < 0 && errno == EINTR) continue;
        // A short read or end of file is reported as -EIO.
        return n < 0 ? -errno : -EIO;
    }
}

}  // namespace zt::process
