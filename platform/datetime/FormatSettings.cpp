/*
 * Turns QLocale date and time patterns into the formatter's codes and builds FormatSettings from a
 * locale or from fixed English values. formatFromQtPattern walks a Qt pattern one run of equal
 * letters at a time, maps each run to a formatter code (month M becomes m, minutes m become n),
 * and puts literal text in double quotes. shortTimeFromQtPattern converts first, then strips
 * seconds from the unquoted parts. fromLocale uses both for the four formats and takes the
 * separators from the raw Qt patterns. One shared copy lives in formatSettings(), is built from
 * the system locale on first use, and is replaced by setFormatSettings.
 */
#include "datetime/FormatSettings.h"

#include <QRegularExpression>

namespace zt::datetime {

namespace {

// Letters that the formatter reads as codes must stay literal when they come from a Qt pattern.
bool isFormatterLetter(QChar c) {
    // Checked case-insensitively, so an uppercase 'D', 'S' or 'N' in a Qt pattern is also quoted;
    // the letters Qt uses as codes reach their own cases before this is asked.
    return QStringLiteral("acdeghmnstyz").contains(c.toLower());
}

// The count of copies of s[i] starting at i, at least 1: in "MMMd" at 0 it is 3.
qsizetype runLength(const QString &s, qsizetype i) {
    qsizetype n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

}  // namespace

// Qt "HH:mm:ss" converts to "hh:nn:ss", and the pattern removes ":ss" to give "hh:nn"; a fraction
// such as ".zzz" after the seconds goes with them.
QString shortTimeFromQtPattern(const QString &qtPattern) {
    // Seconds go only outside quoted text, where they are codes.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}([.,]z{1,3})?"));
    const QString codes = formatFromQtPattern(qtPattern);
    QString out;
    for (qsizetype i = 0; i < codes.size();) {
        const QChar c = codes[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote with no closing partner takes the rest of the string as quoted text.
            qsizetype close = codes.indexOf(c, i + 1);
            close = close < 0 ? codes.size() : close + 1;
            out += QStringView(codes).mid(i, close - i);
            i = close;
            continue;
        }
        qsizetype end = i;
        while (end < codes.size() && codes[end] != QLatin1Char('"') && codes[end] != QLatin1Char('\'')) ++end;
        out += codes.mid(i, end - i).remove(seconds);
        i = end;
    }
    // Drops blanks that a removal leaves at either end.
    return out.trimmed();
}

QString formatFromQtPattern(const QString &p) {
    QString out;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; '' is a literal apostrophe, inside or outside quotes.
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char('\'')) {
                // Emits the apostrophe as a one-character quoted literal, "'".
                out += QLatin1String("\"'\"");
                i += 2;
                continue;
            }
            // Collects the quoted text up to the closing apostrophe, with '' inside giving one
            // apostrophe: "d 'de' MMMM" becomes d "de" mmmm. Empty quotes emit nothing, and an
            // unclosed quote runs to the end.
            QString literal;
            ++i;
            while (i < p.size()) {
                if (p[i] == QLatin1Char('\'')) {
                    if (i + 1 < p.size() && p[i + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += p[i++];
            }
            if (!literal.isEmpty()) out += QLatin1Char('"') + literal + QLatin1Char('"');
            continue;
        }
        const qsizetype n = runLength(p, i);
        switch (c.unicode()) {
        // Day runs are capped at four, so a longer run still gives dddd.
        case 'd': out += QString(qMin<qsizetype>(n, 4), QLatin1Char('d')); break;
        case 'M': out += QString(qMin<qsizetype>(n, 4), QLatin1Char('m')); break;
        // One or two y give yy, and three or more give yyyy.
        case 'y': out += n <= 2 ? QLatin1String("yy") : QLatin1String("yyyy"); break;
        case 'h':
        // Both Qt hour letters become h, capped at two.
        case 'H': out += QString(qMin<qsizetype>(n, 2), QLatin1Char('h')); break;
        case 'm': out += QString(qMin<qsizetype>(n, 2), QLatin1Char('n')); break;
        case 's': out += QString(qMin<qsizetype>(n, 2), QLatin1Char('s')); break;
        // One or two z give z, and three or more give zzz.
        case 'z': out += n >= 3 ? QLatin1String("zzz") : QLatin1String("z"); break;
        case 't': break;  // time zone: the formatter has none
        case 'a':
        case 'A':
            out += QLatin1String("ampm");
            // "a" or "ap", in either case, is one ampm code. The index moves past those one or two
            // characters by itself, and continue skips the run step below.
            i += (i + 1 < p.size() && (p[i + 1] == QLatin1Char('p') || p[i + 1] == QLatin1Char('P'))) ? 2 : 1;
            continue;
        default:
            if (c == QLatin1Char('"')) {
                // A double quote is wrapped in single quotes, so it is not read as the start of
                // quoted text.
                out += QLatin1String("'\"'");
            } else if (isFormatterLetter(c)) {
                // A literal formatter letter is quoted: an unquoted 'n' becomes "n", not a minutes
                // code.
                out += QLatin1Char('"') + QString(n, c) + QLatin1Char('"');
            } else {
                out += QString(n, c);
            }
        }
        i += n;
    }
    // A time zone code leaves a dangling blank behind.
    return out.trimmed();
}

FormatSettings FormatSettings::fromLocale(const QLocale &locale) {
    FormatSettings s;
    for (int i = 0; i < 7; ++i) {
        // Qt numbers the days 1 for Monday to 7 for Sunday, so index 0 (Sunday) reads 7.
        const int qtDay = i == 0 ? 7 : i;  // Qt counts from Monday
        s.shortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.longDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    for (int m = 0; m < 12; ++m) {
        s.shortMonthNames[m] = locale.monthName(m + 1, QLocale::ShortFormat);
        s.longMonthNames[m] = locale.monthName(m + 1, QLocale::LongFormat);
    }
    s.shortDateFormat = formatFromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = formatFromQtPattern(locale.dateFormat(QLocale::LongFormat));
    const QString qtShortTime = locale.timeFormat(QLocale::ShortFormat);
    s.shortTimeFormat = shortTimeFromQtPattern(qtShortTime);
    s.longTimeFormat = formatFromQtPattern(locale.timeFormat(QLocale::LongFormat));
    s.timeAMString = locale.amText();
    s.timePMString = locale.pmText();
    // Read from the raw Qt short time pattern: an 'a' or 'A' in it means a 12-hour clock.
    s.twelveHour = qtShortTime.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    // The separators are the first non-letter of each short format.
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'')) {
            s.dateSeparator = c;
            break;
        }
    }
    // Unlike the date separator, spaces are skipped here, so "h:mm AP" gives ':'. With none the
    // default ':' stays.
    for (QChar c : qtShortTime) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char('\'')) {
            s.timeSeparator = c;
            break;
        }
    }
    return s;
}

// The separators keep the struct's defaults, '/' and ':'.
FormatSettings FormatSettings::english(bool twelveHour) {
    FormatSettings s;
    s.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.longDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.longMonthNames = {"January", "February", "March", "April", "May", "June",
                        "July", "August", "September", "October", "November", "December"};
    s.shortDateFormat = QStringLiteral("m/d/yyyy");
    s.longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.shortTimeFormat = twelveHour ? QStringLiteral("h:nn ampm") : QStringLiteral("hh:nn");
    s.longTimeFormat = twelveHour ? QStringLiteral("h:nn:ss ampm") : QStringLiteral("hh:nn:ss");
    s.timeAMString = QStringLiteral("AM");
    s.timePMString = QStringLiteral("PM");
    s.twelveHour = twelveHour;
    return s;
}

// The returned reference is to the one shared object, so callers that keep it see any later
// setFormatSettings.
FormatSettings &formatSettings() {
    static FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
    return settings;
}

// Copies over the shared object in place rather than replacing it, so references already handed
// out stay valid.
void setFormatSettings(const FormatSettings &settings) { formatSettings() = settings; }

}  // namespace zt::datetime
