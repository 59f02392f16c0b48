/*
 * Small decisions for the board's minute tick and activity notice. They cover when the timer fires
 * next, whether the idle limit has passed, whether to try storing Idle or only refresh, what a
 * notice does to the own record, and how the window starts.
 */
#include "status/TickRules.h"

#include "status/StatusRules.h"

unsigned MinuteTimerInterval(int seconds, int milliseconds) {
    // For example, at 12:00:59.900 the interval is 1000 + 100 = 1100 ms, which lands at
    // 12:01:01.000.
    return unsigned((60 - seconds) * 1000 + (1000 - milliseconds));
}

bool IdleTimePassed(std::uint32_t now, std::uint32_t lastInput, int idleMs) {
    // The difference wraps like the counter, and its signed view is positive exactly when more
    // than idleMs has passed, provided the gap stays under 2^31 ms.
    return std::int32_t(now - lastInput - std::uint32_t(idleMs)) > 0;
}

TickDecision DecideTick(const TickInputs &in) {
    // Guests and the administrator only refresh. A status other than Desk neither marks nor
    // refreshes, and at Desk marking needs the setting, the library and idleness.
    if (in.userKey < 1) return {false, true};
    if (in.myStatus != status::kDesk) return {false, false};
    if (!in.markIdle) return {false, true};
    if (!in.libraryLoaded || !in.idlePassed) return {false, true};
    return {true, false};
}

bool RefreshAfterIdleMarking(IdleMarking outcome) {
    return outcome == IdleMarking::OwnRecordNotFound || outcome == IdleMarking::LockRefused;
}

NoticeDecision DecideNotice(const QString &storedStatus, bool autoDesk) {
    if (storedStatus == status::kDesk) return {};
    if (storedStatus == status::kIdle) return {true, false};
    if (autoDesk) return {true, true};
    return {};
}

bool NoticeWaits(bool refusedBefore, std::uint32_t refusedAt, std::uint32_t now) {
    return refusedBefore && now - refusedAt < kNoticeRetryMs;
}

StartShow DecideStartShow(bool employeeLoggedOn, bool startMinimised, bool trayAvailable) {
    if (!employeeLoggedOn || !startMinimised) return StartShow::AsItIs;
    return trayAvailable ? StartShow::ToTray : StartShow::Minimised;
}
