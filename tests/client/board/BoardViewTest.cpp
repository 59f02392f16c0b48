/*
 * Checks the pure helpers behind the board window with table-driven cases: the caption and
 * view-line texts, the plan of what a view change must refresh, the edit list that merges group
 * tabs with the group table, and the two placement functions for a first start and for saved
 * bounds. Each test loops over a case array and streams the case's key or description after every
 * expectation, so a failure names its row. The tab tests also replay the produced edits with
 * ApplyTabEdits, so MergeGroupTabs is judged by its result as well as by its exact edit list.
 */
#include "board/BoardView.h"
#include "board/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// Key 0 expects the administrator and -1 the guest. The keys 7 and 1 both give the names and
// status passed in, so any other key is expected to be captioned from the arguments as "first last
// (status)", not looked up.
TEST(BoardView, CaptionNamesTheUser) {
    struct Case {
        int userKey;
        QString expected;
    } cases[] = {
        {0, "Zentary - Administrator"},
        {-1, "Zentary - Guest"},
        {7, "Zentary - Ann Berg (Lunch)"},
        {1, "Zentary - Ann Berg (Lunch)"},
    };
    // Streaming the key after the check makes a failing row report which user key it was.
    for (const Case &c : cases) EXPECT_EQ(MainCaption(c.userKey, "Ann", "Berg", "Lunch"), c.expected) << c.userKey;
}

TEST(BoardView, ViewLineAndGoToLabelFollowTheView) {
    // The view line puts " &View: " before the presence text and ", by " before the sort text,
    // copying both as given.
    EXPECT_EQ(ViewLabelText("Not Here", "Last, First"), " &View: Not Here, by Last, First");
    EXPECT_EQ(ViewLabelText("All", "First Last"), " &View: All, by First Last");
    EXPECT_EQ(GoToLabelText("First Last"), "in First name");
    EXPECT_EQ(GoToLabelText("Last, First"), "in Last name");
    // Only the exact text "First Last" selects the first-name label; any other text, here the same
    // words in small letters, falls to the last-name label.
    EXPECT_EQ(GoToLabelText("first last"), "in Last name") << "only the exact text sorts by first name";
}

TEST(BoardView, ViewChangeRefreshesOnPresenceAndGroupButNotOnSortAlone) {
    // The current view as group, presence and sort order; each case compares one wanted view
    // against it.
    const BoardView now{"Sales", "All", "First Last"};
    struct Case {
        const char *what;
        BoardView wanted;
        bool forced;
        // The expected flags of the plan. Unchanged means all three parts match, and refresh means
        // the rows must be read again.
        bool unchanged, presence, sort, group, refresh;
    } cases[] = {
        {"same view", now, false, true, false, false, false, false},
        {"same view, forced", now, true, true, false, false, false, true},
        {"presence", {"Sales", "Here", "First Last"}, false, false, true, false, false, true},
        {"sort alone", {"Sales", "All", "Last, First"}, false, false, false, true, false, false},
        {"sort alone, forced", {"Sales", "All", "Last, First"}, true, false, false, true, false, false},
        {"group", {"All", "All", "First Last"}, false, false, false, false, true, true},
        {"group by letter case", {"sales", "All", "First Last"}, false, false, false, false, true, true},
        {"everything", {"All", "Not Here", "Last, First"}, false, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        // Traced from the rows: a sort-only change sets sortChanged but never refresh, even when
        // forced. Forcing refreshes an unchanged view. The group compares case-sensitively, so
        // "sales" against "Sales" counts as a new group and refreshes.
        const ViewChange change = PlanViewChange(now, c.wanted, c.forced);
        EXPECT_EQ(change.unchanged, c.unchanged) << c.what;
        EXPECT_EQ(change.presenceChanged, c.presence) << c.what;
        EXPECT_EQ(change.sortChanged, c.sort) << c.what;
        EXPECT_EQ(change.groupChanged, c.group) << c.what;
        EXPECT_EQ(change.refresh, c.refresh) << c.what;
    }
}

TEST(BoardView, GroupTabsMergeWithTheGroupTable) {
    using E = TabEdit;
    // Tab 0 is always "All". Each case gives the current tab texts, the group names from the table
    // and the selected group, and expects index-based edits plus the group to select afterwards.
    struct Case {
        const char *what;
        QStringList tabs, names;
        QString selected;
        // Each edit's index refers to the tab list as it stands after the earlier edits. The
        // empty-table case deletes index 1 twice: the first removes "A", then "B" has moved to
        // index 1.
        std::vector<TabEdit> edits;
        // Falls back to "All" when the selected group is not among the table's names, as in the
        // "Support" and "sales" rows.
        QString newGroup;
    } cases[] = {
        {"empty table removes every group tab", {"All", "A", "B"}, {}, "All", {{E::Delete, 1, {}}, {E::Delete, 1, {}}},
         "All"},
        {"first merge appends", {"All"}, {"Admin", "Sales"}, "All",
         {{E::Append, 1, "Admin"}, {E::Append, 2, "Sales"}}, "All"},
        {"insert, keep, delete; selected group gone", {"All", "Sales", "Support"}, {"Admin", "Sales"}, "Support",
         {{E::Insert, 1, "Admin"}, {E::Delete, 3, {}}}, "All"},
        {"selected group kept", {"All", "Sales", "Support"}, {"Admin", "Sales"}, "Sales",
         {{E::Insert, 1, "Admin"}, {E::Delete, 3, {}}}, "Sales"},
        {"letter case is another name", {"All", "sales"}, {"Sales"}, "sales",
         {{E::Insert, 1, "Sales"}, {E::Delete, 2, {}}}, "All"},
        {"unchanged", {"All", "A", "B"}, {"A", "B"}, "B", {}, "B"},
        {"gone from the middle", {"All", "A", "B", "C"}, {"A", "C"}, "C", {{E::Delete, 2, {}}}, "C"},
        {"byte order: capitals before small letters", {"All", "admin"}, {"Zoo", "admin"}, "admin",
         {{E::Insert, 1, "Zoo"}}, "admin"},
        {"non-ASCII after ASCII", {"All", "Ärzte"}, {"Zoo", "Ärzte"}, "All", {{E::Insert, 1, "Zoo"}}, "All"},
    };
    for (const Case &c : cases) {
        // Names compare by byte value. "Zoo" goes before "admin" because a capital sorts below a
        // small letter, and a name starting with a non-ASCII letter sorts after every ASCII name.
        const TabMerge merge = MergeGroupTabs(c.tabs, c.names, c.selected);
        EXPECT_EQ(merge.edits, c.edits) << c.what;
        EXPECT_EQ(merge.newGroup, c.newGroup) << c.what;
        // Whatever the edits were, replaying them on the old tabs must give "All" followed by the
        // names in table order.
        EXPECT_EQ(ApplyTabEdits(c.tabs, merge.edits), QStringList{"All"} + c.names) << c.what;
    }
}

// Whatever the table order (a foreign server may sort differently), the tabs end as "All" and the names.
TEST(BoardView, MergeEndsWithTheTableNamesInTableOrder) {
    const QStringList tabs{"All", "B", "D", "F"};
    const QStringList names{"E", "A", "D", "C"};
    // The table order here is not sorted, so only the applied result and the kept selection are
    // checked, not the edit list. "D" is in both lists and therefore stays selected.
    const TabMerge merge = MergeGroupTabs(tabs, names, "D");
    EXPECT_EQ(ApplyTabEdits(tabs, merge.edits), QStringList({"All", "E", "A", "D", "C"}));
    EXPECT_EQ(merge.newGroup, "D");
}

// The first start's place: wide enough for the columns and tall enough for the record's pages where the
// screen allows, never below the design.
TEST(FirstStartGeometry, WidensWithinTheAvailableAreaAndNeverBelowTheDesign) {
    // Origin (150,105) and size 622x418. Every expected rect keeps at least this size, even on a
    // screen narrower than 622.
    const QRect designed(150, 105, 622, 418);
    struct Case {
        const char *what;
        QSize needed;
        QRect available, expected;
    } cases[] = {
        {"the design is enough", {500, 300}, {0, 0, 1280, 1000}, designed},
        {"wider, in place", {900, 0}, {0, 0, 1280, 1000}, {150, 105, 900, 418}},
        {"wider, moved left to stay on the screen", {1200, 0}, {0, 0, 1280, 1000}, {80, 105, 1200, 418}},
        {"as wide as the screen allows", {1500, 0}, {0, 0, 1024, 768}, {0, 105, 1024, 418}},
        {"a screen smaller than the design: moved up as well", {900, 0}, {0, 0, 600, 480}, {0, 62, 622, 418}},
        {"a panel on the left", {1200, 0}, {100, 0, 1180, 1000}, {100, 105, 1180, 418}},
        {"taller, in place", {622, 560}, {0, 0, 1280, 1000}, {150, 105, 622, 560}},
        {"taller, moved up to stay on the screen", {622, 700}, {0, 0, 1024, 768}, {150, 68, 622, 700}},
        {"as tall as the screen allows", {622, 900}, {0, 0, 1024, 768}, {150, 0, 622, 768}},
        {"a panel at the top", {622, 900}, {0, 30, 1024, 738}, {150, 30, 622, 738}},
    };
    // Traced: a needed width of 1200 on a 1280-wide screen would end at 150+1200=1350, so x moves
    // to 1280-1200=80. A width of 1500 on 1024 is cut to 1024 at x 0. A height of 700 on 768 moves
    // y to 768-700=68. On a 600x480 screen the width stays 622 while y moves to 480-418=62. Needed
    // sizes below the design change nothing.
    for (const Case &c : cases) EXPECT_EQ(FirstStartGeometry(designed, c.needed, c.available), c.expected) << c.what;
}

// Saved bounds from another screen: on the screen the window overlaps most (the first when none), cut to
// its available area and moved within it.
TEST(FitIntoScreens, BringsAFrameWithinReachOfAScreen) {
    const QList<QRect> one{{0, 0, 1024, 768}};
    // The second screen lies to the right of the first, starting at x 1024 and 1280x1024 in size.
    const QList<QRect> two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    struct Case {
        const char *what;
        QList<QRect> screens;
        QRect frame, expected;
    } cases[] = {
        {"within the screen", one, {150, 105, 622, 418}, {150, 105, 622, 418}},
        {"wholly off to the right and below, and larger", one, {2000, 1200, 1200, 900}, {0, 0, 1024, 768}},
        {"off to the right and below", one, {2000, 1200, 600, 400}, {424, 368, 600, 400}},
        {"off to the left and above", one, {-900, -500, 600, 400}, {0, 0, 600, 400}},
        {"a corner on the screen", one, {900, 700, 600, 400}, {424, 368, 600, 400}},
        {"as wide as the screen with its border", one, {-1, 0, 1026, 600}, {0, 0, 1024, 600}},
        {"mostly on the second screen", two, {1900, 900, 600, 400}, {1704, 624, 600, 400}},
        {"on neither: the first screen", two, {5000, 5000, 600, 400}, {424, 368, 600, 400}},
        {"a panel at the top", {{0, 30, 1024, 738}}, {100, 0, 600, 800}, {100, 30, 600, 738}},
    };
    // Traced: a 600x400 frame pushed right and below on 1024x768 lands at (1024-600, 768-400) =
    // (424,368). A frame over both screens overlaps the second more, so it ends at (2304-600,
    // 1024-400) = (1704,624). A frame larger than the screen is cut to 1024x768 at its origin. A
    // frame 1026 wide at x -1 becomes 1024 wide at 0.
    for (const Case &c : cases) EXPECT_EQ(FitIntoScreens(c.frame, c.screens), c.expected) << c.what;
}

}  // namespace
