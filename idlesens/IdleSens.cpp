// The four entries of the activity library over one input watcher.
#include "idlesens/IdleSens.h"
#include "idlesens/InputWatcher.h"

#include "session/DesktopSession.h"
#include "ui/TickClock.h"

#include <cstdio>
#include <mutex>

namespace {

// The entries are called from the client's GUI thread; the lock only keeps them whole.
std::mutex entryMutex;
std::unique_ptr<zt::idlesens::InputWatcher> watcher;

}  // namespace

#define IDLESENS_EXPORT extern "C" __attribute__((visibility("default")))

IDLESENS_EXPORT int IdleSensSetHooks(IdleSensNotice notice, void *context) {
    std::lock_guard lock(entryMutex);
    watcher.reset();
    if (notice == nullptr) return 0;
    std::string cause;
    if (std::optional<std::string> wayland = zt::session::WaylandSessionCause())
        cause = *wayland + ", where X11 idle time sees only input to X11 windows";
    else if (std::optional<std::string> missing = zt::session::MissingDisplayCause())
        cause = *missing;
    else
        watcher = zt::idlesens::InputWatcher::Start(notice, context, &cause);
    if (!watcher) {
        std::fprintf(stderr, "zentary: the activity library is unavailable: %s\n", cause.c_str());
        return 0;
    }
    return 1;
}

IDLESENS_EXPORT void IdleSensUnSetHooks(void) {
    std::lock_guard lock(entryMutex);
    watcher.reset();
}

IDLESENS_EXPORT void IdleSensSetStatus(int atDesk, uint32_t tick) {
    std::lock_guard lock(entryMutex);
    if (watcher) watcher->SetStatus(atDesk != 0, tick);
}

IDLESENS_EXPORT uint32_t IdleSensGetLastTime(void) {
    std::lock_guard lock(entryMutex);
    // Not watching: no input known, so none is long ago.
    return watcher ? watcher->LastInputTime() : zt::ui::SystemTickCount();
}
