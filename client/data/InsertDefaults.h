#pragma once
// The values a new phone, membership or holiday row starts with, from the rows already there.

#include "datetime/DateTime.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The items of the phone type box, in order.
inline const QStringList kPhoneTypes = {QStringLiteral("Office"), QStringLiteral("Pager"),
                                        QStringLiteral("Mobile"), QStringLiteral("Home")};

// Index in kPhoneTypes of the first type the employee has no phone of; 0 when all four are used.
int NewPhoneTypeIndex(const QStringList &typesInUse);

// The smallest group key the employee does not belong to; both lists ascending. When the employee
// belongs to every group, the last group's key; 0 when there is no group.
int NewMembershipGroupKey(const std::vector<int> &groupKeys, const std::vector<int> &memberGroupKeys);

// The day after the last holiday (or after today when there is none), moved past the weekdays the work-week
// mask marks as not working (bit weekday - 1, 1 = Sunday). A mask that leaves no working day moves nothing.
zt::datetime::TDateTime NewHolidayDate(std::optional<zt::datetime::TDateTime> lastHoliday,
                                       zt::datetime::TDateTime today, int workDaysMask);
