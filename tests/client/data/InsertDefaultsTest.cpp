/*
 * Checks three helpers that pick defaults for a new record, each against a table of cases run in a
 * loop, with the case printed when an expectation fails. NewPhoneTypeIndex yields an index into
 * kPhoneTypes for a type not yet in use. NewMembershipGroupKey yields the smallest group key not
 * yet joined. NewHolidayDate yields the first working day after the last holiday, or after today
 * when there is none.
 */
#include "data/InsertDefaults.h"

#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

TEST(NewPhoneType, FirstTypeNotYetUsed) {
    struct Case {
        QStringList inUse;
        const char *expected;
    } cases[] = {
        {{}, "Office"},
        {{"Office"}, "Pager"},
        {{"Office", "Mobile"}, "Pager"},
        {{"Mobile", "Office", "Pager"}, "Home"},
        {{"Pager"}, "Office"},
        {{"office", "Fax", ""}, "Office"},  // types compare exactly; unknown ones mark nothing
        {{"Office", "Office"}, "Pager"},
        {{"Office", "Pager", "Mobile", "Home"}, "Office"},
    };
    for (const Case &c : cases) {
        // When all four listed types are in use, the choice starts over at Office.
        EXPECT_EQ(kPhoneTypes.value(NewPhoneTypeIndex(c.inUse)), c.expected) << c.inUse.join(",").toStdString();
    }
}

TEST(NewMembership, SmallestGroupNotYetJoined) {
    struct Case {
        std::vector<int> groups, memberOf;
        int expected;
    } cases[] = {
        {{1, 2, 5}, {1, 5}, 2},
        {{1, 2, 5}, {1, 2}, 5},
        {{1, 2, 5}, {}, 1},
        {{1, 2, 5}, {2, 5}, 1},
        {{1, 2, 5}, {1, 2, 5}, 5},  // in every group: the last group
        {{7}, {}, 7},
        {{}, {}, 0},
        {{2, 5}, {1, 2}, 5},  // a membership of a deleted group is stepped over
        {{2, 5}, {1}, 2},
        {{1, 2, 3}, {1, 1, 2}, 3},
    };
    for (const Case &c : cases) {
        // When every group is joined, the last group is given; with no groups at all, 0.
        EXPECT_EQ(NewMembershipGroupKey(c.groups, c.memberOf), c.expected)
            << ::testing::PrintToString(c.groups) << " / " << ::testing::PrintToString(c.memberOf);
    }
}

TEST(NewHoliday, DayAfterTheLastOneOnAWorkingDay) {
    const TDateTime friday = EncodeDate(2026, 12, 11);
    const TDateTime monday = friday + 3;
    // Bit n is weekday n counting from Sunday. So 0x7f & ~(1 << 3) leaves only Wednesday working,
    // and Friday + 5 lands on it.
    constexpr int kWeekend = 0x41;  // Sunday and Saturday
    struct Case {
        const char *name;
        std::optional<TDateTime> last;
        TDateTime today;
        int mask;
        TDateTime expected;
    } cases[] = {
        {"after a friday, weekend off", friday, friday - 30, kWeekend, monday},
        {"no holidays yet", std::nullopt, friday - 1, kWeekend, friday},
        {"no holidays yet, on a friday", std::nullopt, friday + EncodeTime(15, 0), kWeekend, monday},
        {"no days off", friday, friday, 0, friday + 1},
        {"only wednesdays work", friday, friday, 0x7f & ~(1 << 3), friday + 5},
        {"every day off ends at the next day", friday, friday, 0x7f, friday + 1},
        {"bits above the week are ignored", friday, friday, 0x7f | 0x80, friday + 1},
        {"a past last holiday still counts", friday - 365, friday, 0, friday - 364},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NewHolidayDate(c.last, c.today, c.mask), c.expected) << c.name;
    }
}

}  // namespace
