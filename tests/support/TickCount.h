#pragma once
// The client's tick counter for tests with the real activity library, whose answers move with the
// system's counter: it runs on with that counter from a reading the test sets, plus what the test moves
// it on by. The library takes the difference to the system's counter on at its load.

#include "ui/TickClock.h"
#include "ui/Timers.h"

#include <cstdint>

namespace zt::testing {

// moved, when given, is read at every look at the counter. SetTickCountForTesting(nullptr) ends it.
inline void RunTickCountFrom(std::uint32_t reading, const int *moved = nullptr) {
    const std::uint32_t startedAt = zt::ui::SystemTickCount();
    zt::ui::SetTickCountForTesting([reading, moved, startedAt] {
        return reading + (zt::ui::SystemTickCount() - startedAt) + std::uint32_t(moved ? *moved : 0);
    });
}

}  // namespace zt::testing
