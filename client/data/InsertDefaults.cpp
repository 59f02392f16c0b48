/*
 * Picks the starting values of a new phone, membership or holiday row from the rows already
 * present.
 */
#include "data/InsertDefaults.h"

#include <array>

using namespace zt::datetime;

int NewPhoneTypeIndex(const QStringList &typesInUse) {
    // One flag per entry of kPhoneTypes. A type not in that list is ignored.
    std::array<bool, 4> used{};
    for (const QString &type : typesInUse) {
        const qsizetype index = kPhoneTypes.indexOf(type);
        if (index >= 0) used[std::size_t(index)] = true;
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) return int(i);
    }
    return 0;
}

int NewMembershipGroupKey(const std::vector<int> &groupKeys, const std::vector<int> &memberGroupKeys) {
    if (groupKeys.empty()) return 0;
    std::size_t member = 0;
    for (int key : groupKeys) {
        // Memberships of groups that no longer exist are stepped over.
        while (member < memberGroupKeys.size() && memberGroupKeys[member] < key) ++member;
        // Example: with groups 1, 3, 5 and memberships 1, 3, keys 1 and 3 match, and key 5 runs
        // past the memberships and is returned.
        if (member == memberGroupKeys.size() || key < memberGroupKeys[member]) return key;
    }
    return groupKeys.back();
}

TDateTime NewHolidayDate(std::optional<TDateTime> lastHoliday, TDateTime today, int workDaysMask) {
    TDateTime day = (lastHoliday ? DateOf(*lastHoliday) : DateOf(today)) + 1;
    constexpr int kAllWeekdays = 0x7f;
    // Without this, a mask marking all seven days would make the loop below run forever.
    if ((workDaysMask & kAllWeekdays) == kAllWeekdays) return day;
    while (workDaysMask & (1 << (DayOfWeek(day) - 1))) day += 1;
    return day;
}
