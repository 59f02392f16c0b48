/*
 * Turns stored statuses into what the board shows and filters, and computes return times. It
 * rounds to five-minute marks in milliseconds since the epoch, finds the next work day by skipping
 * weekends and holidays, and combines these into each status's starting return time.
 */
#include "status/StatusRules.h"

#include <algorithm>

using namespace zt::datetime;

namespace {

constexpr std::int64_t kMsPerDayInt = 86400000;
constexpr std::int64_t kMsPerMinute = 60000;

// Division that rounds toward minus infinity, so a moment before the epoch falls into the previous
// day: -1 ms over a day gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

QString DisplayedStatus(const QString &storedStatus, TDateTime lastUpdated, TDateTime today) {
    // The date test first: it is cheap, and most rows were stamped today.
    if (!(today > lastUpdated)) return storedStatus;
    // Home, Out and New never turn into Old, however old their stamp.
    const bool canGrowOld = storedStatus == status::kIn || storedStatus == status::kLunch ||
                            storedStatus == status::kBreak || storedStatus == status::kDesk ||
                            storedStatus == status::kIdle;
    return canGrowOld ? status::kOld : storedStatus;
}

bool AcceptedByPresenceView(const QString &view, const QString &displayedStatus) {
    if (view == kViewAll) return true;
    if (view == kViewHere) return displayedStatus == status::kIn || displayedStatus == status::kDesk;
    // Any view other than All or Here counts as Not Here. This leaves Idle, New and Old rows
    // visible only under All.
    return displayedStatus == status::kHome || displayedStatus == status::kLunch ||
           displayedStatus == status::kBreak || displayedStatus == status::kOut;
}

TDateTime RoundUpToFiveMinutes(TDateTime value) {
    const std::int64_t ms = toMsSinceEpoch(value);
    const std::int64_t day = floorDiv(ms, kMsPerDayInt);
    // Taking whole minutes of the day drops the seconds, and (minutes + 4) / 5 * 5 then rounds up.
    // For example, 12:03:40 is 723 minutes, which becomes 725, so 12:05. From 23:56 on the result
    // is 1440 minutes, which is the next day's midnight.
    const std::int64_t minutes = (ms - day * kMsPerDayInt) / kMsPerMinute;
    return fromMsSinceEpoch(day * kMsPerDayInt + (minutes + 4) / 5 * 5 * kMsPerMinute);
}

TDateTime NextWorkDay(TDateTime today, const std::function<bool(TDateTime)> &isHoliday) {
    TDateTime day = DateOf(today) + 1;
    for (;;) {
        const int weekday = DayOfWeek(day);
        // An empty isHoliday counts no day as a holiday. The loop returns the first day that
        // passes both tests.
        if (weekday != 1 && weekday != 7 && !(isHoliday && isHoliday(day))) return day;
        day += 1;
    }
}

bool IsHoliday(TDateTime day, const std::vector<TDateTime> &holidays) {
    return std::find(holidays.begin(), holidays.end(), day) != holidays.end();
}

TDateTime ReturnTimeForStatus(const QString &status, const ReturnTimeInputs &inputs) {
    if (status == status::kLunch || status == status::kBreak) {
        const int minutes = status == status::kLunch ? inputs.lunchMinutes : inputs.breakMinutes;
        // Back after that much real time: across a change of the clocks the local time moves by an hour
        // more or less than the duration.
        const QDateTime instant = inputs.instant.isValid() ? inputs.instant : toQDateTime(inputs.now);
        // The duration is added to the instant, and the local time reached is then rounded.
        return RoundUpToFiveMinutes(LocalTimeAfter(instant, std::int64_t(std::max(minutes, 0)) * kMsPerMinute));
    }
    if (status == status::kHome) {
        // The next work day's date plus the arrival time's time of day, added as milliseconds.
        // Without a nextWorkDay source, only weekends are skipped.
        const TDateTime day = inputs.nextWorkDay ? inputs.nextWorkDay() : NextWorkDay(inputs.now, nullptr);
        return fromMsSinceEpoch(toMsSinceEpoch(day) + toMsSinceEpoch(TimeOf(inputs.arrivalTime)));
    }
    if (status == status::kIn || status == status::kOut) return RoundUpToFiveMinutes(inputs.now);
    // Desk, Idle, New and any unknown text get the no-return date.
    return kNoReturnDate;
}

bool StatusHasReturnTime(const QString &status) {
    return status != status::kDesk && status != status::kIdle && status != status::kNew;
}

bool StatusAsksReturnTime(const QString &status) { return status == status::kIn || status == status::kOut; }
