#pragma once
// Signals as a stream of events read on one thread: the signals are blocked and read from a signalfd, so
// no handler ever runs in the middle of other code.

#include <initializer_list>

namespace zt::process {

class SignalChannel {
public:
    SignalChannel() = default;
    ~SignalChannel();
    SignalChannel(SignalChannel &&other) noexcept;
    SignalChannel &operator=(SignalChannel &&other) noexcept;
    SignalChannel(const SignalChannel &) = delete;
    SignalChannel &operator=(const SignalChannel &) = delete;

    // Blocks the signals in this thread and opens the channel; error() tells why it failed.
    static SignalChannel open(std::initializer_list<int> signals);

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    int fd() const { return fd_; }

    // Waits for the next signal and returns its number, or -errno when the channel cannot be read.
    int next();

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace zt::process
