#pragma once
// A client on another address without leaving the machine: connections to a free port on 127.0.0.1 are
// passed on to a port there from another loopback source address (127.0.0.2, ...), so the server sees
// them come from that address. One connection at a time, as psql makes them.

#include <string>
#include <thread>

namespace zt::testing {

class LoopbackRelay {
public:
    LoopbackRelay(const std::string &sourceAddress, int targetPort);
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay &) = delete;
    LoopbackRelay &operator=(const LoopbackRelay &) = delete;

    // The port to connect to on 127.0.0.1; 0 when the relay could not be set up.
    int port() const { return port_; }

private:
    void run();
    void relay(int client);

    std::string source_;
    int target_ = 0;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

}  // namespace zt::testing
