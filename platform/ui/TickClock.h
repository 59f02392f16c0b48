#pragma once
// The system's tick counter without the window framework, so that the activity library, which runs
// inside the client but links no Qt, counts on the very clock the client compares its answers with.

#include <cstdint>
#include <ctime>

namespace zt::ui {

// Milliseconds of the monotonic clock modulo 2^32.
inline std::uint32_t SystemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}

}  // namespace zt::ui
