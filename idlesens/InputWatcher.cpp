/*
 * Watches for user input on the X display from a thread of its own and calls the notice when input
 * comes after the status time while away from the desk. Start opens two display connections:
 * events_ is used by the thread and query_ by LastInputTime under its own mutex. It then picks the
 * XSync IDLETIME alarm or screen-saver notify events and makes a nonblocking pipe, and only after
 * all that starts the thread. SetStatus stores the status under statusMutex_ and writes a byte to
 * the pipe. run then drains the pipe and calls arm, which registers nothing at the desk and an
 * alarm or selection when away. The destructor writes the quit byte and joins before closing the
 * pipe and displays.
 */
#include "idlesens/InputWatcher.h"

#include "ui/TickClock.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zt::idlesens {

namespace {

// One byte each on the wake pipe; run only searches a batch for kQuit, and any other byte just
// leads to a fresh arm.
constexpr char kStatus = 's';
constexpr char kQuit = 'q';

// The IDLETIME system counter of the display, or 0.
XSyncCounter idleCounter(Display *display) {
    int count = 0;
    XSyncSystemCounter *counters = XSyncListSystemCounters(display, &count);
    XSyncCounter found = 0;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(counters[i].name, "IDLETIME") == 0) found = counters[i].counter;
    if (counters) XSyncFreeSystemCounterList(counters);
    return found;
}

// Each connection needs both the query and the initialize to succeed before XSync calls are made
// on it; the version numbers are discarded.
bool initSync(Display *display, int *eventBase) {
    int errorBase = 0, major = 0, minor = 0;
    return XSyncQueryExtension(display, eventBase, &errorBase) && XSyncInitialize(display, &major, &minor);
}

}  // namespace

std::unique_ptr<InputWatcher> InputWatcher::Start(IdleSensNotice notice, void *context, std::string *cause) {
    // open runs before any thread exists, so on failure the discarded watcher's destructor only
    // closes what open had made.
    std::unique_ptr<InputWatcher> watcher(new InputWatcher(notice, context));
    if (!watcher->open(cause)) return nullptr;
    // The thread holds a raw pointer; the destructor joins it before any member is released.
    watcher->thread_ = std::thread([w = watcher.get()] { w->run(); });
    return watcher;
}

InputWatcher::InputWatcher(IdleSensNotice notice, void *context)
    : notice_(notice), context_(context), since_(ui::SystemTickCount()) {}

bool InputWatcher::open(std::string *cause) {
    events_ = XOpenDisplay(nullptr);
    // The second connection is opened only if the first succeeded, and either failing gives the
    // same cause.
    query_ = events_ ? XOpenDisplay(nullptr) : nullptr;
    if (!query_) {
        *cause = std::string("cannot open the X11 display ") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return false;
    }
    int queryBase = 0;
    // Sync is initialized on query_ too, because idleMs reads the counter there; the counter id
    // found on events_ is used on both connections.
    if (initSync(events_, &eventBase_) && initSync(query_, &queryBase) && (counter_ = idleCounter(events_)) != 0) {
        source_ = Source::IdleCounter;
    } else {
        int errorBase = 0;
        // The fallback overwrites eventBase_ with the screen-saver extension's event base, which
        // handle compares against.
        if (!XScreenSaverQueryExtension(events_, &eventBase_, &errorBase)) {
            *cause = "the X server has neither the XSync IDLETIME counter nor the MIT-SCREEN-SAVER extension";
            return false;
        }
        source_ = Source::ScreenSaver;
    }
    // Nonblocking, so wake never blocks its caller and run can read the pipe until it is empty.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *cause = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    return true;
}

InputWatcher::~InputWatcher() {
    // After a failed open there is no thread, and only the descriptors and displays are released.
    if (thread_.joinable()) {
        wake(kQuit);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) close(fd);
    if (query_) XCloseDisplay(query_);
    if (events_) XCloseDisplay(events_);
}

void InputWatcher::wake(char command) {
    // The pipe holds far more commands than are ever pending; a full one already wakes the thread.
    [[maybe_unused]] ssize_t written = write(wake_[1], &command, 1);
}

// The status is stored before the byte is written, so the arm that follows reads the new values.
void InputWatcher::SetStatus(bool atDesk, std::uint32_t since) {
    {
        std::lock_guard lock(statusMutex_);
        atDesk_ = atDesk;
        since_ = since;
    }
    wake(kStatus);
}

// Milliseconds since the last input, read through the given connection; a failed query gives 0,
// which callers place at the current tick.
std::uint64_t InputWatcher::idleMs(Display *display) {
    if (source_ == Source::IdleCounter) {
        XSyncValue value;
        if (!XSyncQueryCounter(display, counter_, &value)) return 0;
        // The high half goes through uint32 so that its top bit is not spread when shifted into 64
        // bits.
        return (std::uint64_t(std::uint32_t(XSyncValueHigh32(value))) << 32) | XSyncValueLow32(value);
    }
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info)) return 0;
    return info.idle;
}

std::uint32_t InputWatcher::LastInputTime() {
    std::lock_guard lock(queryMutex_);
    const std::uint64_t idle = idleMs(query_);
    // Unsigned wraparound matches the tick counter: tick 1000 with 3000 ms idle gives 4294965296,
    // still 3000 ticks before now.
    return ui::SystemTickCount() - std::uint32_t(idle);
}

void InputWatcher::run() {
    arm();
    for (;;) {
        // Events Xlib has already buffered are handled first, since poll sees only bytes still on
        // the socket.
        while (XPending(events_) > 0) {
            XEvent event;
            XNextEvent(events_, &event);
            handle(event);
        }
        pollfd fds[2] = {{ConnectionNumber(events_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // No timeout: only X traffic or the pipe wakes the thread, and any error other than EINTR
        // ends it.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) {
            char commands[64];
            bool quit = false;
            // Reads until the nonblocking pipe is empty, so several SetStatus calls cost one arm;
            // a quit anywhere in the batch wins.
            for (ssize_t n; (n = read(wake_[0], commands, sizeof commands)) > 0;)
                quit = quit || std::memchr(commands, kQuit, std::size_t(n)) != nullptr;
            if (quit) return;
            arm();
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) return;
    }
}

// Asks the server for exactly the events the status needs: none at the desk.
void InputWatcher::arm() {
    bool atDesk;
    {
        std::lock_guard lock(statusMutex_);
        atDesk = atDesk_;
    }
    if (source_ == Source::IdleCounter) {
        // Any earlier alarm is destroyed first, so at most one exists; events still arriving for
        // the old id are dropped in handle.
        if (alarm_ != 0) XSyncDestroyAlarm(events_, alarm_);
        alarm_ = 0;
        if (!atDesk) {
            XSyncAlarmAttributes attributes{};
            attributes.trigger.counter = counter_;
            attributes.trigger.value_type = XSyncAbsolute;
            // Fires when IDLETIME goes down through 1, that is when input resets the idle time;
            // delta 0 leaves the threshold unchanged after firing.
            attributes.trigger.test_type = XSyncNegativeTransition;
            XSyncIntToValue(&attributes.trigger.wait_value, 1);
            XSyncIntToValue(&attributes.delta, 0);
            attributes.events = True;
            alarm_ = XSyncCreateAlarm(
                events_, XSyncCACounter | XSyncCAValueType | XSyncCATestType | XSyncCAValue | XSyncCADelta | XSyncCAEvents,
                &attributes);
        }
    } else {
        XScreenSaverSelectInput(events_, DefaultRootWindow(events_), atDesk ? 0 : ScreenSaverNotifyMask);
    }
    // Flushed so the requests reach the server before the thread blocks in poll.
    XFlush(events_);
    // Input between the status change and the alarm is reported too.
    if (!atDesk) {
        // inputAt drops this reading when the last input is not after since_.
        const std::uint64_t idle = idleMs(events_);
        inputAt(ui::SystemTickCount() - std::uint32_t(idle));
    }
}

void InputWatcher::handle(XEvent &event) {
    const std::uint32_t now = ui::SystemTickCount();
    if (source_ == Source::IdleCounter && event.type == eventBase_ + XSyncAlarmNotify) {
        const auto &notify = reinterpret_cast<const XSyncAlarmNotifyEvent &>(event);
        // Alarm events for an older alarm id, and the notice that an alarm was destroyed, are not
        // input.
        if (notify.alarm != alarm_ || notify.state == XSyncAlarmDestroyed) return;
        // The counter value in the event is the idle time at firing, so the input lies that many
        // ms before now; only its low 32 bits are used.
        inputAt(now - XSyncValueLow32(notify.counter_value));
        // Some servers leave a triggered alarm unscheduled until it is changed.
        XSyncAlarmAttributes unchanged{};
        XSyncChangeAlarm(events_, alarm_, 0, &unchanged);
    } else if (source_ == Source::ScreenSaver && event.type == eventBase_ + ScreenSaverNotify) {
        // The screen saver turning off counts as input at the current tick.
        if (reinterpret_cast<const XScreenSaverNotifyEvent &>(event).state == ScreenSaverOff) inputAt(now);
    }
}

void InputWatcher::inputAt(std::uint32_t tick) {
    bool wanted;
    {
        std::lock_guard lock(statusMutex_);
        // The signed difference orders ticks across wraparound: tick 5 against since 4294967290
        // gives 11, so it counts; input at or before since_ is dropped.
        wanted = !atDesk_ && std::int32_t(tick - since_) > 0;
    }
    // Called outside the lock, on the watcher's thread.
    if (wanted) notice_(context_);
}

}  // namespace zt::idlesens
