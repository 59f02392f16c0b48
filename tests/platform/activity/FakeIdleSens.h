#pragma once
// What the stand-in activity library answers, for the tests that load it.

#include <cstdint>

// How long before the system's tick counter the stand-in's last input lies: far beyond any idle limit
// the tests set, and far within the counter's wrap.
inline constexpr std::uint32_t kFakeIdleSensIdleMs = 3'600'000;
