/*
 * Checks the board's text helpers: how an employee name is shown in either name order, the
 * return-time text and the last-changed stamp. The fixture switches to English format settings
 * with upper-cased short names, as start-up leaves them, and restores the earlier settings after
 * each test.
 */
#include "app/StartUp.h"
#include "status/BoardTexts.h"

#include "datetime/FormatSettings.h"

#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

class BoardTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved here and put back in TearDown, so the English settings stay inside each test.
        saved_ = formatSettings();
        setFormatSettings(FormatSettings::english(true));
        UpperCaseShortNames();
    }
    void TearDown() override { setFormatSettings(saved_); }
    FormatSettings saved_;
};

const TDateTime kWed = EncodeDate(1999, 3, 3);

TEST_F(BoardTexts, Name) {
    struct Case {
        const char *first, *last;
        bool firstNameOrder;
        const char *shown;
    } cases[] = {
        {"Ann", "Lee", true, "Ann Lee"},
        {"Ann", "Lee", false, "Lee, Ann"},
        {"DDD", "WWW", true, ""},
        {"DDD", "WWW", false, ""},
        {"DDD", "Lee", true, "DDD Lee"},
        {"ddd", "www", false, "www, ddd"},
        {"", "", false, ", "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoardName(c.first, c.last, c.firstNameOrder), c.shown) << c.first << " " << c.last;
    }
}

TEST_F(BoardTexts, ReturnTime) {
    EXPECT_EQ(ReturnText(kNoReturnDate), "None");
    // One second past kNoReturnDate already shows as a date and time, so only the exact value
    // reads None.
    EXPECT_EQ(ReturnText(kNoReturnDate + 1.0 / 86400), "SUN SEP14 12:00 AM");
    EXPECT_EQ(ReturnText(kWed + EncodeTime(14, 5)), "WED MAR03 2:05 PM");
    // With the 24-hour English settings the same time shows as 14:05; the short names have to be
    // upper-cased again after the switch.
    setFormatSettings(FormatSettings::english(false));
    UpperCaseShortNames();
    EXPECT_EQ(ReturnText(kWed + EncodeTime(14, 5)), "WED MAR03 14:05");
}

TEST_F(BoardTexts, LastChanged) {
    struct Case {
        TDateTime stamp;
        bool showTime;
        const char *shown;
    } cases[] = {
        {kWed + EncodeTime(14, 5), true, "WED MAR03 2:05 PM; Ann Lee"},
        {kWed + EncodeTime(14, 5), false, "WED MAR03 '99; Ann Lee"},
        {kWed, true, "WED MAR03 '99; Ann Lee"},  // a date-only stamp has no time to show
        {kWed, false, "WED MAR03 '99; Ann Lee"},
        {kWed + EncodeTime(0, 0, 0, 1), true, "WED MAR03 12:00 AM; Ann Lee"},
    };
    // A stamp 1 ms past midnight counts as having a time, so it shows 12:00 AM instead of the
    // year.
    for (const Case &c : cases) {
        EXPECT_EQ(LastChangedText(c.stamp, c.showTime, "Ann Lee"), c.shown) << c.stamp;
    }
    EXPECT_EQ(DateAloneText(EncodeDate(2027, 1, 1)), "FRI JAN01 '27");
}

}  // namespace
