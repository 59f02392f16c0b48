/*
 * Runs window timers as single-shot QTimers kept by id in timers_, and routes both their expiry
 * and posted timer messages through OnTimer under Guarded with the window as parent. The tick
 * counter and the beep each defer to a test hook while one is set.
 */
#include "ui/Timers.h"

#include "ui/Events.h"
#include "ui/TickClock.h"

#include <QApplication>
#include <QTimer>

namespace zt::ui {

namespace {

std::function<std::uint32_t()> &tickSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

BeepRecorder *beepRecorder = nullptr;

}  // namespace

TWindowTimers::TWindowTimers(QObject *window) : QObject(window) {}

unsigned TWindowTimers::SetTimer(unsigned id, unsigned intervalMs) {
    if (id == 0) return 0;
    // Re-arming first drops the old timer, so an id never has two.
    KillTimer(id);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    timers_[id] = timer;
    // QTimer takes an int, so a longer interval is clamped: 0xFFFFFFFF ms becomes 2147483647 ms,
    // about 24.8 days.
    timer->start(int(std::min<unsigned>(intervalMs, unsigned(INT32_MAX))));
    return id;
}

bool TWindowTimers::KillTimer(unsigned id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
    return true;
}

void TWindowTimers::PostTimer(unsigned id) {
    // A posted message leaves timers_ alone, so a timer armed with the same id stays armed.
    QMetaObject::invokeMethod(this, [this, id] { Guarded(parent(), [&] { if (OnTimer) OnTimer(id); }); },
                              Qt::QueuedConnection);
}

void TWindowTimers::fire(unsigned id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        // The entry goes before OnTimer runs, so the handler sees the id as not armed and may arm
        // it again; deleteLater because this runs inside that timer's own timeout signal.
        it->second->deleteLater();
        timers_.erase(it);
    }
    Guarded(parent(), [&] { if (OnTimer) OnTimer(id); });
}

std::uint32_t GetTickCount() {
    if (tickSource()) return tickSource()();
    return SystemTickCount();
}

void SetTickCountForTesting(std::function<std::uint32_t()> source) { tickSource() = std::move(source); }

void MessageBeep() {
    if (BeepRecorder *r = BeepRecorder::current()) {
        r->record();
        return;
    }
    QApplication::beep();
}

BeepRecorder::BeepRecorder() : previous_(beepRecorder) { beepRecorder = this; }
BeepRecorder::~BeepRecorder() { beepRecorder = previous_; }
BeepRecorder *BeepRecorder::current() { return beepRecorder; }

}  // namespace zt::ui
