#pragma once
// Watches the input of the whole X11 display on a thread of its own, woken only by the X server:
// an XSync alarm on the IDLETIME counter falling back to zero, or, on a server without that counter,
// the MIT-SCREEN-SAVER extension. At rest nothing runs.

#include "idlesens/IdleSens.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

typedef struct _XDisplay Display;
union _XEvent;

namespace zt::idlesens {

class InputWatcher {
public:
    // None, with the cause, when input cannot be watched here.
    static std::unique_ptr<InputWatcher> Start(IdleSensNotice notice, void *context, std::string *cause);
    // Stops the thread; no notice is called once it returns.
    ~InputWatcher();
    InputWatcher(const InputWatcher &) = delete;
    InputWatcher &operator=(const InputWatcher &) = delete;

    void SetStatus(bool atDesk, std::uint32_t since);
    std::uint32_t LastInputTime();

private:
    enum class Source { IdleCounter, ScreenSaver };

    InputWatcher(IdleSensNotice notice, void *context);
    bool open(std::string *cause);
    std::uint64_t idleMs(Display *display);
    void run();
    void arm();
    void handle(_XEvent &event);
    void inputAt(std::uint32_t tick);
    void wake(char command);

    IdleSensNotice notice_;
    void *context_;
    Source source_ = Source::IdleCounter;
    Display *events_ = nullptr;  // the thread's connection
    Display *query_ = nullptr;   // LastInputTime's connection, under queryMutex_
    std::mutex queryMutex_;
    unsigned long counter_ = 0;  // IDLETIME
    unsigned long alarm_ = 0;
    int eventBase_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;

    std::mutex statusMutex_;
    bool atDesk_ = false;
    std::uint32_t since_ = 0;
};

}  // namespace zt::idlesens
