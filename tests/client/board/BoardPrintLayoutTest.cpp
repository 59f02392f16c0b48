/*
 * Tests the pure text layout of a board printout. BoardPrintHeader gives five lines: the title and
 * the time and date, each centred on 96 columns, then an empty line, the column header and the
 * rule. CentrePrintLine does the centring, BoardPrintLine lays one row into fixed-width columns,
 * and BoardPrintLines puts the header before the rows.
 */
#include "board/BoardPrintLayout.h"

#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"

#include <gtest/gtest.h>

using namespace zt::datetime;

namespace {

// English dates and a 12-hour clock, whatever the machine's locale.
class BoardPrintLayout : public ::testing::Test {
protected:
    // The process-wide format settings are saved before English ones replace them, so TearDown can
    // hand the next test the settings it had.
    void SetUp() override {
        saved = formatSettings();
        setFormatSettings(FormatSettings::english(true));
    }
    void TearDown() override { setFormatSettings(saved); }
    FormatSettings saved;
};

// The header is 76 characters, since its last title is not padded; the 96-character rule sets the
// width the centring uses.
const QString kHeader = "Name                    Office  Status  Return              Changed   Remark";
const QString kRule =
    "----------------------  ------  ------  ------------------  --------  --------------------------";

TEST_F(BoardPrintLayout, TitleAndDateAreCentredOnNinetySixColumns) {
    struct Case {
        QString presence, sortOrder, title;
    } cases[] = {
        {"Here", "Last, First", "                                 Zentary - Here, by Last, First"},
        {"Not Here", "First Last", "                               Zentary - Not Here, by First Last"},
        {"All", "First Last", "                                  Zentary - All, by First Last"},
    };
    // Title "Zentary - Here, by Last, First" is 30 characters, giving (96 − 30) / 2 = 33 leading
    // blanks. The time line "10:05 AM  12/15/2026" is 20 characters, giving 38 blanks.
    const TDateTime now = EncodeDate(2026, 12, 15) + EncodeTime(10, 5);
    for (const Case &c : cases) {
        const QStringList lines = BoardPrintHeader(c.presence, c.sortOrder, now);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], c.title) << c.presence.toStdString();
        EXPECT_EQ(lines[1], "                                      10:05 AM  12/15/2026");
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], kHeader);
        EXPECT_EQ(lines[4], kRule);
    }
    EXPECT_EQ(kHeader.size(), 76);
    EXPECT_EQ(kRule.size(), 96);
}

TEST_F(BoardPrintLayout, CentringNeverGoesNegative) {
    struct Case {
        int length, blanks;
    } cases[] = {{0, 48}, {94, 1}, {95, 0}, {96, 0}, {97, 0}, {120, 0}};
    for (const Case &c : cases) {
        const QString text(c.length, QLatin1Char('x'));
        EXPECT_EQ(CentrePrintLine(text), QString(c.blanks, QLatin1Char(' ')) + text) << c.length;
    }
}

TEST_F(BoardPrintLayout, ColumnsPadShortValuesAndShiftAfterLongOnes) {
    struct Case {
        const char *what;
        BoardPrintRow row;
        QString line;
    } cases[] = {
        {"every value shorter than its column",
         {"Ann Berg", "4711", "In", "", EncodeDate(2026, 3, 5) + EncodeTime(14, 30), "Back at two"},
         "Ann Berg                4711    In                          3/5/2026  Back at two"},
        {"a name and an office too long, a ten-character date, the longest remark",
         {"Christopher Montgomery-Hale", "555-12345", "Lunch", "1:30 PM", EncodeDate(2026, 12, 15),
          "Customer visit in Hamburg, back Tuesday"},
         "Christopher Montgomery-Hale555-12345Lunch   1:30 PM             12/15/2026"
         "Customer visit in Hamburg, back Tuesday"},
        {"a name as long as its column, no remark",
         {"Alexandra Kowalczykowska", "", "Out", "Tomorrow", EncodeDate(2026, 12, 1) + 0.75, ""},
         "Alexandra Kowalczykowska        Out     Tomorrow            12/1/2026 "},
        {"nothing but the date",
         {"", "", "", "", 0, ""},
         "                                                            12/30/1899"},
    };
    for (const Case &c : cases) EXPECT_EQ(BoardPrintLine(c.row), c.line) << c.what;
}

// With a day-first short date format, 2 January prints as "02.01.2026". That fills the
// 10-character column, so "Sick" follows with no gap, and the time 23:59 is dropped.
TEST_F(BoardPrintLayout, ChangedColumnShowsTheDateInTheShortFormat) {
    FormatSettings dayFirst = FormatSettings::english(false);
    dayFirst.shortDateFormat = "dd.mm.yyyy";
    dayFirst.dateSeparator = QLatin1Char('.');
    setFormatSettings(dayFirst);
    const BoardPrintRow row{"Bo", "", "Home", "", EncodeDate(2026, 1, 2) + EncodeTime(23, 59), "Sick"};
    EXPECT_EQ(BoardPrintLine(row), "Bo                              Home                        02.01.2026Sick");
}

// Five header lines plus one line per row, in the order given and not re-sorted (Zoe before Al).
// An empty list still gives the five header lines.
TEST_F(BoardPrintLayout, WholeTextIsTheHeaderThenOneLinePerRowInOrder) {
    const TDateTime now = EncodeDate(2026, 12, 15) + EncodeTime(16, 0);
    const std::vector<BoardPrintRow> rows = {
        {"Zoe Adams", "", "In", "", EncodeDate(2026, 12, 15), ""},
        {"Al Brown", "", "Out", "", EncodeDate(2026, 12, 14), ""},
    };
    const QStringList lines = BoardPrintLines("Here", "First Last", now, rows);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 5), BoardPrintHeader("Here", "First Last", now));
    EXPECT_TRUE(lines[5].startsWith("Zoe Adams ")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith("Al Brown ")) << lines[6].toStdString();
    EXPECT_EQ(BoardPrintLines("Here", "First Last", now, {}).size(), 5) << "an empty board prints the header only";
}

}  // namespace
