/*
 * Checks FormatDateTime on fixed dates under twelve- and twenty-four-hour English settings, with
 * settings changed in place, with settings taken from Qt locales, and the turning of Qt date
 * patterns into format codes. Settings are either passed to each call or read from the global
 * formatSettings(), which UpperCaseShortNames changes. Each test that touches the global saves it
 * first and puts it back with setFormatSettings at its end, so later tests find it unchanged.
 */
#include "app/StartUp.h"
#include "datetime/DateFormat.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zt::datetime;

namespace {

// UpperCaseShortNames works only on the global settings, so English ones are installed,
// upper-cased, copied out, and the saved settings put back; the caller gets an upper-cased copy
// and the global is left as it was.
FormatSettings upperCased(bool twelveHour) {
    FormatSettings saved = formatSettings();
    setFormatSettings(FormatSettings::english(twelveHour));
    UpperCaseShortNames();
    FormatSettings result = formatSettings();
    setFormatSettings(saved);
    return result;
}

TEST(DateFormat, TheFormatsTheClientUses) {
    const TDateTime wed = EncodeDate(2021, 3, 3) + EncodeTime(14, 5);
    // Seven minutes past midnight with 9 s and 45 ms, and noon below: the two hours where a
    // 12-hour clock reads 12, as 12:07 AM and 12:00 PM.
    const TDateTime sunMorning = EncodeDate(2026, 11, 1) + EncodeTime(0, 7, 9, 45);
    const TDateTime noon = EncodeDate(2027, 1, 12) + EncodeTime(12, 0);
    struct Case {
        const char *format;
        TDateTime value;
        // Expected text under the 12-hour and 24-hour settings; in "ddd mmmdd t" the day number
        // follows the month with no gap, as MAR03.
        const char *twelve, *twentyFour;
    } cases[] = {
        {"ddd mmmdd t", wed, "WED MAR03 2:05 PM", "WED MAR03 14:05"},
        {"ddd mmmdd \"'\"yy", wed, "WED MAR03 '21", "WED MAR03 '21"},
        {"t", wed, "2:05 PM", "14:05"},
        {"t", sunMorning, "12:07 AM", "00:07"},
        {"t", noon, "12:00 PM", "12:00"},
        {"t  ddddd", wed, "2:05 PM  3/3/2021", "14:05  3/3/2021"},
        {"t dddddd", wed, "2:05 PM Wednesday, March 3, 2021", "14:05 Wednesday, March 3, 2021"},
        {"ddddd", sunMorning, "11/1/2026", "11/1/2026"},
        {"mmm yyyy", sunMorning, "NOV 2026", "NOV 2026"},
        {"ddd mmmdd", sunMorning, "SUN NOV01", "SUN NOV01"},
        {"ddd mmmdd t", kNoReturnDate, "SUN SEP14 12:00 AM", "SUN SEP14 00:00"},
        {"tt", sunMorning, "12:07:09 AM", "00:07:09"},
        // The codes around them.
        {"h:mm:ss.zzz", sunMorning, "0:07:09.045", "0:07:09.045"},
        {"hh:nn am/pm", sunMorning, "12:07 am", "12:07 am"},
        {"h A/P", noon, "12 P", "12 P"},
        {"dddd d mmmm yy", noon, "Tuesday 12 January 27", "Tuesday 12 January 27"},
        {"m/d 'mm' \"dd\" x", noon, "1/12 mm dd x", "1/12 mm dd x"},
        {"c", noon, "1/12/2027 12:00:00 PM", "1/12/2027 12:00:00"},
        {"c", EncodeDate(2027, 1, 12), "1/12/2027", "1/12/2027"},
    };
    const FormatSettings twelve = upperCased(true), twentyFour = upperCased(false);
    for (const Case &c : cases) {
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, twelve), QString::fromUtf8(c.twelve)) << c.format;
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, twentyFour), QString::fromUtf8(c.twentyFour))
            << c.format;
    }
}

// Formats are kept read; a setting changed in place, as start-up and the tests change them, still counts at
// the next call, and the text before the change comes back with the setting.
TEST(DateFormat, ChangedSettingsCountAtOnce) {
    const TDateTime wed = EncodeDate(2021, 3, 3) + EncodeTime(14, 5);
    struct Case {
        const char *format;
        // Changes one field of the settings, always one that a code in the case's format reads, so
        // the after text differs from the before text.
        std::function<void(FormatSettings &)> change;
        const char *before, *after;
    } cases[] = {
        {"t", [](FormatSettings &s) { s.shortTimeFormat = "hh:nn"; }, "2:05 PM", "14:05"},
        {"tt", [](FormatSettings &s) { s.longTimeFormat = "h.nn.ss"; }, "2:05:00 PM", "14.05.00"},
        {"ddddd", [](FormatSettings &s) { s.shortDateFormat = "yyyy-mm-dd"; }, "3/3/2021", "2021-03-03"},
        {"dddddd", [](FormatSettings &s) { s.longDateFormat = "d mmmm yyyy"; }, "Wednesday, March 3, 2021",
         "3 March 2021"},
        {"c", [](FormatSettings &s) { s.shortDateFormat = "dd.mm."; }, "3/3/2021 2:05:00 PM", "03.03. 2:05:00 PM"},
        {"c", [](FormatSettings &s) { s.longTimeFormat = "t"; }, "3/3/2021 2:05:00 PM", "3/3/2021 2:05 PM"},
        {"ddd mmm", [](FormatSettings &s) { s.shortDayNames[3] = "MI"; }, "Wed Mar", "MI Mar"},
        {"ddd mmm", [](FormatSettings &s) { s.shortMonthNames[2] = "MÄR"; }, "Wed Mar", "Wed MÄR"},
        {"t", [](FormatSettings &s) { s.timeSeparator = QLatin1Char('.'); }, "2:05 PM", "2.05 PM"},
        {"t", [](FormatSettings &s) { s.timePMString = "nachm."; }, "2:05 PM", "2:05 nachm."},
        {"m/d", [](FormatSettings &s) { s.dateSeparator = QLatin1Char('-'); }, "3/3", "3-3"},
    };
    // Each case formats, changes the field, formats again, then restores the copy and formats a
    // third time, so a result kept from an earlier call would show as a stale after or before
    // text.
    for (const Case &c : cases) {
        FormatSettings s = FormatSettings::english(true);
        EXPECT_EQ(FormatDateTime(c.format, wed, s), QString::fromUtf8(c.before)) << c.format;
        const FormatSettings unchanged = s;
        c.change(s);
        EXPECT_EQ(FormatDateTime(c.format, wed, s), QString::fromUtf8(c.after)) << c.format;
        s = unchanged;
        EXPECT_EQ(FormatDateTime(c.format, wed, s), QString::fromUtf8(c.before)) << c.format;
    }

    // Names of any length come out whole, also where the text grows long and then goes on.
    FormatSettings longNames = FormatSettings::english(true);
    // Names of 150 and 90 characters; the expected text checks that they come out whole and that
    // the text after them, down to the day number 3, still follows.
    longNames.longDayNames[3] = QString(150, QLatin1Char('W'));
    longNames.shortMonthNames[2] = QString(90, QLatin1Char('M'));
    EXPECT_EQ(FormatDateTime("mmm dddd d", wed, longNames),
              QString(90, QLatin1Char('M')) + " " + QString(150, QLatin1Char('W')) + " 3");
    EXPECT_EQ(FormatDateTime("mmm mmm", wed, longNames), QString(90, QLatin1Char('M')) + " " + QString(90, QLatin1Char('M')));

    // The global settings, changed where they are, as start-up upper-cases the short names.
    const FormatSettings saved = formatSettings();
    setFormatSettings(FormatSettings::english(true));
    EXPECT_EQ(FormatDateTime("ddd t", wed), "Wed 2:05 PM");
    // Changed through the reference formatSettings() returns, with no setter; the next call
    // without settings sees the change.
    formatSettings().shortTimeFormat = "hh:nn";
    UpperCaseShortNames();
    EXPECT_EQ(FormatDateTime("ddd t", wed), "WED 14:05");
    // The two extra strings come out after the formatted text, joined as given.
    EXPECT_EQ(FormatDateTime("ddd t", wed, {u"; ", u"Ann Lee"}), "WED 14:05; Ann Lee");
    setFormatSettings(saved);
}

TEST(DateFormat, LocaleSettingsAndUpperCasedNames) {
    const FormatSettings saved = formatSettings();

    FormatSettings us = FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(us.twelveHour);
    EXPECT_EQ(us.shortDayNames[0], "Sun");
    EXPECT_EQ(us.longMonthNames[11], "December");
    // The locale may put a space or a narrow no-break space (U+202F) before the AM or PM marker,
    // so both are removed before comparing.
    EXPECT_EQ(FormatDateTime("t", EncodeTime(15, 4), us).remove(QChar(0x202f)).remove(' '), "3:04PM");

    // The short time never shows seconds, also where the locale's short format has them.
    FormatSettings c = FormatSettings::fromLocale(QLocale::c());
    // Under the C locale "t" drops the seconds of 15:04:59 while "tt" keeps them.
    EXPECT_EQ(FormatDateTime("t", EncodeTime(15, 4, 59), c), "15:04");
    EXPECT_EQ(FormatDateTime("tt", EncodeTime(15, 4, 59), c), "15:04:59");

    FormatSettings de = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(de.twelveHour);
    EXPECT_EQ(FormatDateTime("t", EncodeTime(15, 4), de), "15:04");
    EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2026, 12, 15), de), "15.12.26");

    // A locale that writes its abbreviations in lower case still shows capitals after start-up.
    setFormatSettings(FormatSettings::fromLocale(QLocale(QLocale::French, QLocale::France)));
    // Precondition: the French short month name is already lower case, so the capitals below prove
    // UpperCaseShortNames changed it.
    ASSERT_EQ(formatSettings().shortMonthNames[2], formatSettings().shortMonthNames[2].toLower());
    UpperCaseShortNames();
    const TDateTime wed = EncodeDate(2021, 3, 3) + EncodeTime(14, 5);
    EXPECT_EQ(FormatDateTime("ddd mmmdd t", wed), "MER. MARS03 14:05");
    for (const QString &name : formatSettings().shortDayNames) EXPECT_EQ(name, name.toUpper());
    EXPECT_EQ(formatSettings().longDayNames[3], "mercredi") << "only the short names change";

    setFormatSettings(saved);
}

TEST(DateFormat, QtPatternsBecomeFormatCodes) {
    struct Case {
        const char *qt, *codes;
    } cases[] = {
        {"M/d/yy", "m/d/yy"},
        {"h:mm AP", "h:nn ampm"},
        {"HH:mm:ss t", "hh:nn:ss"},
        {"dddd, MMMM d, yyyy", "dddd, mmmm d, yyyy"},
        {"d 'de' MMMM", "d \"de\" mmmm"},
        {"dd.MM.yyyy", "dd.mm.yyyy"},
        {"h 'h' mm", "h \"h\" nn"},
    };
    // Qt's mm for minutes becomes nn and MM for months mm, AP becomes ampm, quoted text moves from
    // single to double quotes, and Qt's t for the time zone is dropped, as HH:mm:ss t gives
    // hh:nn:ss.
    for (const Case &c : cases) EXPECT_EQ(formatFromQtPattern(c.qt), QString::fromUtf8(c.codes)) << c.qt;

    // The short time loses its seconds, never a quoted letter s.
    const Case shortTimes[] = {
        {"HH:mm:ss", "hh:nn"},
        {"h:mm:ss.zzz AP", "h:nn ampm"},
        {"HH 'h' mm 'ss' s", "hh \"h\" nn \"ss\""},
    };
    // Seconds and milliseconds go with the separator before them, as h:mm:ss.zzz AP gives h:nn
    // ampm, while the quoted 'ss' stays as literal text.
    for (const Case &c : shortTimes) EXPECT_EQ(shortTimeFromQtPattern(c.qt), QString::fromUtf8(c.codes)) << c.qt;
}

}  // namespace
