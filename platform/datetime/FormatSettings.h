#pragma once
// Date and time format settings (names, formats, AM/PM, 12- or 24-hour), read from the system locale
// at start-up; the formatter and the date and time edits read the one global copy.

#include <QLocale>
#include <QString>
#include <array>

namespace zt::datetime {

struct FormatSettings {
    std::array<QString, 7> shortDayNames;    // [0] = Sunday
    std::array<QString, 7> longDayNames;
    std::array<QString, 12> shortMonthNames;  // [0] = January
    std::array<QString, 12> longMonthNames;
    QString shortDateFormat;  // in the formatter's codes, e.g. "m/d/yyyy"
    QString longDateFormat;   // e.g. "dddd, mmmm d, yyyy"
    QString shortTimeFormat;  // e.g. "h:mm AMPM"
    QString longTimeFormat;   // e.g. "h:mm:ss AMPM"
    QString timeAMString;
    QString timePMString;
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    bool twelveHour = true;  // the clock the time edits show

    static FormatSettings fromLocale(const QLocale &locale);
    // Fixed English settings with a 12- or a 24-hour clock, for tests and as a fallback.
    static FormatSettings english(bool twelveHour);
};

FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &settings);

// Turns a Qt date or time pattern (QLocale's) into the formatter's codes.
QString formatFromQtPattern(const QString &qtPattern);
// The same for the short time, which shows hours and minutes only, as the platform's does, also where the
// locale's short format carries seconds (the C locale's "HH:mm:ss").
QString shortTimeFromQtPattern(const QString &qtPattern);

}  // namespace zt::datetime
