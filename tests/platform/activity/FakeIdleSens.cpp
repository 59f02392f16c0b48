// A stand-in activity library for the loader's tests. Each SetStatus away from the desk sends a notice
// at once, on the caller's thread, as input right after the set time would. Built three times: complete,
// refusing to start (FAKE_REFUSES), and without GetLastTime (FAKE_INCOMPLETE).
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
extern "C" std::uint32_t IdleSensGetLastTime() { return 4242; }
#endif
