// The Select Recipients dialog's plain rules: type-to-find, the list order and recipients it refuses.
#include "mail/RecipientRules.h"

#include <gtest/gtest.h>

namespace {

// Each case gives only the expected sign, because the loop folds any returned value to -1, 0 or 1.
// A 0 means the shorter text is a beginning of the longer one once ASCII letters are upper-cased:
// "ann" against "Ann Lee" compares "ANN" with "ANN". An empty typed text has no common length, so
// it equals anything.
TEST(ComparePrefix, ComparesTheCommonLengthByCodeWithAsciiLettersUpperCased) {
    struct Case {
        const char *typed, *entry;
        int sign;
    } cases[] = {
        {"ann", "Ann Lee", 0},
        {"Ann Lee and more", "Ann Lee", 0},  // the entry is a beginning of the typed text
        {"b", "Ann Lee", 1},
        {"a", "Bo Dahl", -1},
        {"<", "<All>", 0},
        {"z", "<All>", 1},
        {"_", "A", 1},  // '_' is above 'Z' once letters are capitals
        {"", "Ann", 0},
    };
    for (const Case &c : cases) {
        const int r = ComparePrefix(QString::fromUtf8(c.typed), QString::fromUtf8(c.entry));
        // (r > 0) - (r < 0) turns, for example, -7 into -1 and 3 into 1, so ComparePrefix may
        // return any magnitude as long as the sign is right.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.typed << " / " << c.entry;
    }
}

TEST(FindTypedEntry, SelectsTheEqualTheEarlierOrTheLast) {
    // The entries are in the dialog's list order, with the groups first because '<' sorts below
    // the letters.
    const QStringList entries{"<All>", "<Sales>", "Ann Lee", "Bo Dahl", "Sean O'Brien"};
    struct Case {
        const char *typed;
        int index;
    } cases[] = {
        {"", 0},
        {"s", 4},           // "<Sales>" starts with "<", not with the letter
        {"bo", 3},
        {"Bo Dahlberg", 3},  // the entry is a beginning of the typed text
        {"C", 3},           // between Bo Dahl and Sean: the earlier
        {"!", 0},           // before the first entry: the first
        {"<B", 0},
        {"zz", 4},          // after every entry: the last
    };
    // A typed text between two entries selects the earlier one. One before every entry selects
    // index 0, and one after every entry selects the last, index 4 here.
    for (const Case &c : cases) EXPECT_EQ(FindTypedEntry(entries, QString::fromUtf8(c.typed)), c.index) << c.typed;
    // An empty list has no entry to select, so the result is -1 whatever is typed.
    EXPECT_EQ(FindTypedEntry({}, "a"), -1);
}

// A group name is wrapped in angle brackets. The flag gives "First Last" when true and "Last,
// First" when false. A recipient string joins the name and the address with '|'.
TEST(EntryTexts, GroupsInAngleBracketsEmployeesInEitherOrder) {
    EXPECT_EQ(GroupEntryText("All"), "<All>");
    EXPECT_EQ(EmployeeEntryText("Ann", "Lee", true), "Ann Lee");
    EXPECT_EQ(EmployeeEntryText("Ann", "Lee", false), "Lee, Ann");
    EXPECT_EQ(RecipientString("Ann Lee", "ann@example.com"), "Ann Lee|ann@example.com");
}

TEST(SortedEntries, LetterCaseAsideWithGroupsFirstAndNoTwoOfOneText) {
    QStringList list;
    // Each text is skipped when HoldsEntry already finds it, so "ann lee" is dropped after "Ann
    // Lee". The rest are inserted where SortedInsertPosition puts them: the two groups come before
    // the names, and "bo Dahl" sorts between "Ann Lee" and "Zoë" despite its lower-case b.
    for (const char *text : {"bo Dahl", "<Sales>", "Ann Lee", "<All>", "Zoë", "ann lee"}) {
        if (HoldsEntry(list, QString::fromUtf8(text))) continue;
        list.insert(SortedInsertPosition(list, QString::fromUtf8(text)), QString::fromUtf8(text));
    }
    EXPECT_EQ(list, (QStringList{"<All>", "<Sales>", "Ann Lee", "bo Dahl", "Zoë"}));
}

// Quotes, angle brackets, commas, non-ASCII letters and inner dashes all pass. A '|' in any of the
// three fields, a CR or LF anywhere, or an address starting with '-' is refused.
TEST(RecipientRefusal, RefusesBarsLineBreaksAndLeadingDashes) {
    struct Case {
        const char *first, *last, *eMail;
        const char *says;  // nullptr: accepted
    } cases[] = {
        {"Ann", "Lee", "ann@example.com", nullptr},
        {"Sean", "O'Brien", "sean@example.com", nullptr},
        {"Jo \"J\"", "<Kay>, Jr", "jo@example.com", nullptr},
        {"Zoë", "Ångström", "zoe@example.com", nullptr},
        {"Ann-Marie", "Lee", "a-m@example.com", nullptr},
        {"Eve|x", "Lee", "eve@example.com", "\"|\""},
        {"Eve", "Lee|boss@example.com", "eve@example.com", "\"|\""},
        {"Eve", "Lee", "eve@example.com|x", "\"|\""},
        {"Eve", "Lee\nBcc: x", "eve@example.com", "line break"},
        {"Eve\r", "Lee", "eve@example.com", "line break"},
        {"Eve", "Lee", "eve@example.com\n", "line break"},
        {"Eve", "Lee", "-oProxyCommand=x", "start with \"-\""},
    };
    for (const Case &c : cases) {
        const QString refusal =
            RecipientRefusal(QString::fromUtf8(c.first), QString::fromUtf8(c.last), QString::fromUtf8(c.eMail));
        // A null says means the refusal must be empty; otherwise the refusal text must contain
        // says.
        if (!c.says) {
            EXPECT_TRUE(refusal.isEmpty()) << c.first << " " << c.last << ": " << refusal.toStdString();
        } else {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << c.first << " " << c.last << ": "
                                                                     << refusal.toStdString();
        }
    }
}

}  // namespace
