#pragma once
// The decisions of the minute tick, the activity notice and the start-up's minimising, as plain rules
// over plain values; the board window feeds them its state and carries them out.

#include <QString>
#include <cstdint>

// Milliseconds until one second after the next full minute, from the seconds and milliseconds of now:
// 1001 to 61000.
unsigned MinuteTimerInterval(int seconds, int milliseconds);

// Strictly more than the idle limit has gone by since the last input, on the wrapping tick counter.
bool IdleTimePassed(std::uint32_t now, std::uint32_t lastInput, int idleMs);

// What the tick knows before it touches the own record.
struct TickInputs {
    int userKey = -1;          // below 1: Guest or the administrator
    QString myStatus;          // the mirrors of the last RefreshMyStatus
    bool markIdle = false;
    bool libraryLoaded = false;
    bool idlePassed = false;   // asked only while the library is loaded
};

struct TickDecision {
    bool tryMarkIdle = false;  // find the own record and try to store Idle
    bool refresh = false;      // refresh the board when the application is active
    bool operator==(const TickDecision &) const = default;
};
TickDecision DecideTick(const TickInputs &in);

// How the attempt to store Idle ended, and whether the board is then refreshed.
enum class IdleMarking { OwnRecordNotFound, LockRefused, ChangedElsewhere, Marked };
bool RefreshAfterIdleMarking(IdleMarking outcome);

// The activity notice on the own record in edit state: back to the Desk, or only the mirrors again.
struct NoticeDecision {
    bool backToDesk = false;
    bool clearRemark = false;  // coming back by Auto Desk clears it; coming back from Idle keeps it
    bool operator==(const NoticeDecision &) const = default;
};
NoticeDecision DecideNotice(const QString &storedStatus, bool autoDesk);

// After a notice found the own record locked by another client, later notices are dropped for this long,
// so that a user typing while an administrator edits the record does not send a lock attempt per key.
inline constexpr std::uint32_t kNoticeRetryMs = 5000;
bool NoticeWaits(bool refusedBefore, std::uint32_t refusedAt, std::uint32_t now);

// An employee's Start Minimised at a saved logon. This platform gives no show state at start-up, so the
// setting alone decides; the window goes to the tray only where there is one to bring it back from.
enum class StartShow { AsItIs, ToTray, Minimised };
StartShow DecideStartShow(bool employeeLoggedOn, bool startMinimised, bool trayAvailable);
