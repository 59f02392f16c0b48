// The plain logon rules: names, the administrator, the saved logon and which password lets an account in.
#include "accounts/LogonRules.h"
#include "accounts/PasswordCoder.h"

#include <gtest/gtest.h>

namespace {

// SplitName cuts at the first comma only and drops the spaces right after it but not the trailing
// ones, so "Berg,   Anna " gives "Anna " and "a, b, c" keeps "b, c" as the first name; a name
// without a comma is all last name, and an empty name gives two empty parts.
TEST(LogonRules, NamesSplitAtTheFirstComma) {
    struct Case {
        const char *name, *last, *first;
    } cases[] = {
        {"Berg, Anna", "Berg", "Anna"},  {"Berg,Anna", "Berg", "Anna"},    {"Berg,   Anna ", "Berg", "Anna "},
        {"Berg", "Berg", ""},            {"a, b, c", "a", "b, c"},         {"", "", ""},
        {"admin,", "admin", ""},
    };
    for (const Case &c : cases) {
        const TLogonName n = SplitName(c.name);
        EXPECT_EQ(n.last, c.last) << c.name;
        EXPECT_EQ(n.first, c.first) << c.name;
    }
    // NormalizeSavedName rewrites any run of spaces after the comma as exactly one, so "Berg,
    // Anna" and "Berg,Anna" both become "Berg, Anna"; a name without a comma is returned as it is.
    EXPECT_EQ(NormalizeSavedName("Berg,Anna"), "Berg, Anna");
    EXPECT_EQ(NormalizeSavedName("Berg,    Anna"), "Berg, Anna");
    EXPECT_EQ(NormalizeSavedName("admin"), "admin");
    EXPECT_EQ(NormalizeSavedName("admin,"), "admin,") << "an empty first name keeps the name as read";
}

// IsAdminName accepts only the lowercase "admin". LooksLikeAdminName flags the near misses: other
// letter case, and "admin" followed by a comma with an empty first part. The exact name itself
// does not count as a near miss, and neither does "admin, x" or "administrator".
TEST(LogonRules, OnlyTheExactAdminIsTheAdministrator) {
    struct Case {
        const char *name;
        bool admin, looksLikeAdmin;
    } cases[] = {
        {"admin", true, false}, {"ADMIN", false, true}, {"Admin", false, true}, {"admin,", false, true},
        {"admin, ", false, true}, {"admin, x", false, false}, {"administrator", false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsAdminName(c.name), c.admin) << c.name;
        EXPECT_EQ(LooksLikeAdminName(c.name), c.looksLikeAdmin) << c.name;
    }
}

// Only the exact text "Yes" enables the saved logon, so "yes" is refused. An empty saved network
// user is filled from the current one (store is true). A different saved user refuses the logon.
// When the current network user is unknown (nullopt), whatever was saved is accepted and nothing
// is stored.
TEST(LogonRules, SavedLogonNeedsYesAndTheSameNetworkUser) {
    struct Case {
        const char *save, *savedNet;
        std::optional<QString> current;
        bool usable, store;
    } cases[] = {
        {"Yes", "", QString("anna"), true, true},      {"Yes", "anna", QString("anna"), true, false},
        {"Yes", "bruno", QString("anna"), false, false}, {"yes", "anna", QString("anna"), false, false},
        {"No", "", QString("anna"), false, false},     {"Yes", "bruno", std::nullopt, true, false},
        {"", "", std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        const TSavedLogonUse use = DecideSavedLogon(c.save, c.savedNet, c.current);
        EXPECT_EQ(use.usable, c.usable) << c.save << "/" << c.savedNet;
        EXPECT_EQ(use.storeNetUser, c.store) << c.save << "/" << c.savedNet;
    }
}

TEST(LogonRules, WhichPasswordLetsAnAccountIn) {
    // Encoding the same text twice gives two different forms, so a saved form passes only if it
    // equals the account's stored form exactly.
    const QString anna = EncodePassword("anna1", 1);
    const QString older = EncodePassword("anna1", 1);  // the same password stored again: another form
    const QString blanks = EncodePassword("   ", 2);
    struct Case {
        const char *what;
        QString account, saved, typed;
        bool savedPasses, typedPasses, prefill;
    } cases[] = {
        {"no password: anything", QString(), "whatever", "anything", true, true, false},
        {"no password, nothing saved", QString(), QString(), QString(), true, true, false},
        {"the saved form itself", anna, anna, "anna1", true, true, true},
        {"a stale saved form", anna, older, "Anna1", false, false, false},
        {"nothing saved", anna, QString(), QString(), false, false, false},
        {"blanks are a real password", blanks, QString(), "   ", false, true, false},
        {"blanks refuse the empty text", blanks, QString(), QString(), false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SavedPasswordPasses(c.account, c.saved), c.savedPasses) << c.what;
        EXPECT_EQ(TypedPasswordPasses(c.account, c.typed), c.typedPasses) << c.what;
        // The saved password is prefilled only when saving is on and the saved form is the
        // account's own, as in the third row; an account without a password never gets a prefill,
        // even though anything passes for it.
        EXPECT_EQ(PrefillsSavedPassword(true, c.account, c.saved), c.prefill) << c.what;
        EXPECT_FALSE(PrefillsSavedPassword(false, c.account, c.saved)) << c.what << ": saving off";
    }
    // A password of three blanks is a real password, not the empty one.
    EXPECT_FALSE(IsNoPassword(blanks));
}

}  // namespace
