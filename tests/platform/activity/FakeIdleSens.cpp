// A stand-in activity library for the loader's tests. Each SetStatus away from the desk sends a notice
// at once, on the caller's thread, as input right after the set time would. The last input lies a fixed
// hour back on the system's tick counter, whatever that counter reads, so that a test that sets the
// client's counter knows how long ago it was. Built three times: complete, refusing to start
// (FAKE_REFUSES), and without GetLastTime (FAKE_INCOMPLETE).
#include "FakeIdleSens.h"

#include "ui/TickClock.h"

#include <cstdint>

namespace {
void (*notice)(void *) = nullptr;
void *context = nullptr;
}  // namespace

extern "C" int IdleSensSetHooks(void (*n)(void *), void *c) {
#ifdef FAKE_REFUSES
    (void)n, (void)c;
    return 0;
#else
    notice = n;
    context = c;
    return 1;
#endif
}

extern "C" void IdleSensUnSetHooks() { notice = nullptr; }

extern "C" void IdleSensSetStatus(int atDesk, std::uint32_t) {
    if (!atDesk && notice) notice(context);
}

#ifndef FAKE_INCOMPLETE
extern "C" std::uint32_t IdleSensGetLastTime() { return zt::ui::SystemTickCount() - kFakeIdleSensIdleMs; }
#endif
