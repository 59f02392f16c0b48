#pragma once
// The status values and the rules that turn a status into what the board shows and when the employee is
// expected back. Plain functions over plain values; the data module feeds them the current row.

#include "datetime/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace status {
inline const QString kIn = QStringLiteral("In");
inline const QString kHome = QStringLiteral("Home");
inline const QString kLunch = QStringLiteral("Lunch");
inline const QString kBreak = QStringLiteral("Break");
inline const QString kOut = QStringLiteral("Out");
inline const QString kDesk = QStringLiteral("Desk");
inline const QString kIdle = QStringLiteral("Idle");
inline const QString kNew = QStringLiteral("New");
// Shown in place of a presence status that was set before today.
inline const QString kOld = QStringLiteral("Old");
}  // namespace status

// The statuses an employee may choose, in list order: the index is also the hot-key id and the tray menu tag.
inline const QStringList kSelectableStatuses = {status::kIn,    status::kHome, status::kLunch,
                                                status::kBreak, status::kOut,  status::kDesk};
// All eight, as the record panel's status box holds them.
inline const QStringList kStatusNames = kSelectableStatuses + QStringList{status::kIdle, status::kNew};

// Presence views of the board.
inline const QString kViewAll = QStringLiteral("All");
inline const QString kViewHere = QStringLiteral("Here");
inline const QString kViewNotHere = QStringLiteral("Not Here");

// The stored status, or "Old" for In, Lunch, Break, Desk and Idle when it was stamped before today.
QString DisplayedStatus(const QString &storedStatus, zt::datetime::TDateTime lastUpdated,
                        zt::datetime::TDateTime today);

// Whether a row with this displayed status is shown in the presence view ("All", "Here", anything else
// counts as "Not Here").
bool AcceptedByPresenceView(const QString &view, const QString &displayedStatus);

// Drops seconds and moves up to the next five-minute mark (23:56 becomes 0:00 of the next day).
zt::datetime::TDateTime RoundUpToFiveMinutes(zt::datetime::TDateTime value);

// The first day after today that is neither a Saturday, a Sunday nor a holiday, at 0:00.
zt::datetime::TDateTime NextWorkDay(zt::datetime::TDateTime today,
                                    const std::function<bool(zt::datetime::TDateTime)> &isHoliday);

// True when a holiday has exactly this day (holidays carry the time 0:00).
bool IsHoliday(zt::datetime::TDateTime day, const std::vector<zt::datetime::TDateTime> &holidays);

// What the return time of a status depends on.
struct ReturnTimeInputs {
    zt::datetime::TDateTime now = 0;
    // The same moment as an instant, so that a duration is added as real time; unset, now is taken as a
    // local time of the system's zone.
    QDateTime instant;
    int lunchMinutes = 0;
    int breakMinutes = 0;
    zt::datetime::TDateTime arrivalTime = 0;  // only its time of day counts
    std::function<zt::datetime::TDateTime()> nextWorkDay;  // asked only for "Home"
};

// The return time a status starts with: Lunch and Break now + their duration (a negative one taken as 0),
// real time shown as local time, In and Out now, both rounded up to five minutes; Home the arrival time of the next work day; any other
// status the no-return date.
zt::datetime::TDateTime ReturnTimeForStatus(const QString &status, const ReturnTimeInputs &inputs);

// Whether the editors offer a return time for the status.
bool StatusHasReturnTime(const QString &status);
// Whether picking the status in an editor asks for a return time at once.
bool StatusAsksReturnTime(const QString &status);
