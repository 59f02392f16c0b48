#pragma once
// Window timers by id, the 32-bit millisecond tick counter and the system beep.

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace zt::ui {

// The timers of one window. A timer fires once, precisely its interval after it was armed, and is then
// gone; arming an id that is armed starts it anew. Timer messages can also be posted from outside
// (an id the window did not arm), as another program's notices arrive.
class TWindowTimers : public QObject {
    Q_OBJECT
public:
    explicit TWindowTimers(QObject *window);

    std::function<void(unsigned id)> OnTimer;

    // Returns the id, or 0 when the id is 0 (refused).
    unsigned SetTimer(unsigned id, unsigned intervalMs);
    // False when the id was not armed.
    bool KillTimer(unsigned id);
    bool Armed(unsigned id) const { return timers_.count(id) != 0; }
    // Queues a timer message with this id; it arrives at the next pass of the message loop.
    void PostTimer(unsigned id);

private:
    void fire(unsigned id);

    std::map<unsigned, QTimer *> timers_;
};

// Milliseconds of the monotonic clock modulo 2^32, as the platform's tick counter; wraps after about
// 49.7 days, so differences are taken modulo 2^32.
std::uint32_t GetTickCount();
// Tests set the counter; an empty function gives the system's again.
void SetTickCountForTesting(std::function<std::uint32_t()> source);

// The simple system beep.
void MessageBeep();

// While one exists, beeps are counted instead of sounded.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder &) = delete;
    BeepRecorder &operator=(const BeepRecorder &) = delete;

    int count() const { return count_; }
    static BeepRecorder *current();
    void record() { ++count_; }

private:
    int count_ = 0;
    BeepRecorder *previous_ = nullptr;
};

}  // namespace zt::ui
