#include "accounts/PasswordCoder.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordStoredForm, VerifiesOnlyTheExactPassword) {
    const QString stored = EncodePassword("Secret7", 12);
    EXPECT_TRUE(PasswordMatches("Secret7", stored));
    for (const char *wrong : {"secret7", "SECRET7", "Secret", "Secret7 ", "", "Secret8"}) {
        EXPECT_FALSE(PasswordMatches(wrong, stored)) << wrong;
    }
    EXPECT_FALSE(stored.contains("Secret7"));
    EXPECT_FALSE(IsNoPassword(stored));
    EXPECT_LT(stored.size(), kStoredPasswordSize);
}

TEST(PasswordStoredForm, TwoEncodingsDifferAndBothVerify) {
    const QString a = EncodePassword("pw", 0), b = EncodePassword("pw", 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordMatches("pw", a));
    EXPECT_TRUE(PasswordMatches("pw", b));
    // Trailing blanks are part of the password as typed.
    const QString blanks = EncodePassword("pw  ", 3);
    EXPECT_TRUE(PasswordMatches("pw  ", blanks));
    EXPECT_FALSE(PasswordMatches("pw", blanks));
}

// The product's stored forms cost an interactive logon's worth; the lowered cost of the tests is theirs only, and
// each stored form is checked at the cost it was made with.
TEST(PasswordStoredForm, CarriesTheCostItWasMadeWith) {
    const QString interactive = EncodePassword("pw", 0);
    EXPECT_TRUE(interactive.startsWith("$argon2id$v=19$m=65536,t=2,")) << interactive.toStdString();
    SetMinimalPasswordCostForTesting(true);
    const QString minimal = EncodePassword("pw", 0);
    SetMinimalPasswordCostForTesting(false);
    EXPECT_TRUE(minimal.startsWith("$argon2id$v=19$m=8,t=1,")) << minimal.toStdString();
    for (const QString &stored : {interactive, minimal}) {
        EXPECT_TRUE(PasswordMatches("pw", stored));
        EXPECT_FALSE(PasswordMatches("pw ", stored));
    }
    EXPECT_TRUE(EncodePassword("pw", 0).startsWith("$argon2id$v=19$m=65536,t=2,"));
}

TEST(PasswordStoredForm, TheEmptyPasswordIsNoPassword) {
    EXPECT_TRUE(EncodePassword("", 5).isEmpty());
    EXPECT_TRUE(IsNoPassword(EncodePassword("", 0)));
    EXPECT_TRUE(IsNoPassword(QString()));
    // No password is told by IsNoPassword: no text, not even the empty one, matches it.
    EXPECT_FALSE(PasswordMatches("", QString()));
    EXPECT_FALSE(PasswordMatches("anything", QString()));
    // A damaged stored form matches nothing.
    for (const char *bad : {"0123456789ABCDEF0123", "$argon2id$v=19$garbage", "x"}) {
        EXPECT_FALSE(PasswordMatches("", bad)) << bad;
        EXPECT_FALSE(PasswordMatches("0123456789ABCDEF0123", bad)) << bad;
    }
}

}  // namespace
