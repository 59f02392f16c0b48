#include "datetime/DateFormat.h"

namespace zt::datetime {

namespace {

struct Parts {
    DateParts date;
    TimeParts time;
    int dayOfWeek = 1;
    bool hasTime = false;
};

bool startsWithNoCase(const QString &s, qsizetype i, QLatin1String what) {
    return QStringView(s).mid(i).startsWith(what, Qt::CaseInsensitive);
}

// Appends the number with at least `width` digits, zero-padded, without building strings on the way
// (boards format two dates per row).
void appendNumber(QString &out, int v, int width = 1) {
    char digits[12];
    int n = 0;
    const bool negative = v < 0;
    unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) out += QLatin1Char('-');
    for (int i = n + (negative ? 1 : 0); i < width; ++i) out += QLatin1Char('0');  // the sign counts, as in arg()
    while (n) out += QLatin1Char(digits[--n]);
}

// True when an am/pm code follows before the next hour code (skipping quoted text).
bool amPmFollows(const QString &f, qsizetype i) {
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = f.indexOf(c, i + 1);
            if (close < 0) return false;
            i = close + 1;
            continue;
        }
        if (c.toLower() == QLatin1Char('h')) return false;
        if (startsWithNoCase(f, i, QLatin1String("am/pm")) || startsWithNoCase(f, i, QLatin1String("a/p")) ||
            startsWithNoCase(f, i, QLatin1String("ampm"))) {
            return true;
        }
        ++i;
    }
    return false;
}

class Formatter {
public:
    Formatter(const FormatSettings &s, const Parts &p) : s_(s), p_(p) {}

    void run(const QString &f, int depth) {
        // Nested formats (t, ddddd, c) may in turn name others; the depth stops a format that names itself.
        if (depth > 2) return;
        QChar lastToken;
        for (qsizetype i = 0; i < f.size();) {
            const QChar c = f[i];
            const QChar lc = c.toLower();
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                qsizetype close = f.indexOf(c, i + 1);
                if (close < 0) close = f.size();
                out += QStringView(f).mid(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            qsizetype n = 1;
            while (i + n < f.size() && f[i + n].toLower() == lc) ++n;
            // As the platform does: only letters count as the last token, so "h:mm" is hours and minutes.
            const bool minuteAfterHour = lc == QLatin1Char('m') && lastToken == QLatin1Char('h');
            if (c.isLetter()) lastToken = lc;
            switch (lc.unicode()) {
            case 'c':
                run(s_.shortDateFormat, depth + 1);
                if (p_.hasTime) {
                    out += QLatin1Char(' ');
                    run(s_.longTimeFormat, depth + 1);
                }
                i += 1;
                continue;
            case 'd':
                if (n <= 2) appendNumber(out, p_.date.day, static_cast<int>(n));
                else if (n == 3) out += s_.shortDayNames[p_.dayOfWeek - 1];
                else if (n == 4) out += s_.longDayNames[p_.dayOfWeek - 1];
                else if (n == 5) run(s_.shortDateFormat, depth + 1);
                else run(s_.longDateFormat, depth + 1);
                n = qMin<qsizetype>(n, 6);
                break;
            case 'y':
                if (n <= 2) {
                    appendNumber(out, p_.date.year % 100, 2);
                } else {
                    appendNumber(out, p_.date.year, 4);
                }
                n = n <= 2 ? n : qMin<qsizetype>(n, 4);
                break;
            case 'm':
                if (minuteAfterHour) {
                    n = qMin<qsizetype>(n, 2);
                    appendNumber(out, p_.time.minute, static_cast<int>(n));
                    break;
                }
                if (n <= 2) appendNumber(out, p_.date.month, static_cast<int>(n));
                else if (n == 3) out += s_.shortMonthNames[p_.date.month - 1];
                else out += s_.longMonthNames[p_.date.month - 1];
                n = qMin<qsizetype>(n, 4);
                break;
            case 'h': {
                n = qMin<qsizetype>(n, 2);
                int hour = p_.time.hour;
                if (amPmFollows(f, i + n)) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                appendNumber(out, hour, static_cast<int>(n));
                break;
            }
            case 'n':
                n = qMin<qsizetype>(n, 2);
                appendNumber(out, p_.time.minute, static_cast<int>(n));
                break;
            case 's':
                n = qMin<qsizetype>(n, 2);
                appendNumber(out, p_.time.second, static_cast<int>(n));
                break;
            case 'z':
                if (n >= 3) {
                    n = 3;
                    appendNumber(out, p_.time.msec, 3);
                } else {
                    n = 1;
                    appendNumber(out, p_.time.msec);
                }
                break;
            case 't':
                n = qMin<qsizetype>(n, 2);
                run(n == 1 ? s_.shortTimeFormat : s_.longTimeFormat, depth + 1);
                break;
            case 'a': {
                const bool pm = p_.time.hour >= 12;
                if (startsWithNoCase(f, i, QLatin1String("am/pm"))) {
                    out += QStringView(f).mid(pm ? i + 3 : i, 2);
                    n = 5;
                } else if (startsWithNoCase(f, i, QLatin1String("a/p"))) {
                    out += f[pm ? i + 2 : i];
                    n = 3;
                } else if (startsWithNoCase(f, i, QLatin1String("ampm"))) {
                    out += pm ? s_.timePMString : s_.timeAMString;
                    n = 4;
                } else {
                    out += c;
                    n = 1;
                }
                break;
            }
            case '/':
                out += s_.dateSeparator;
                n = 1;
                break;
            case ':':
                out += s_.timeSeparator;
                n = 1;
                break;
            default:
                out += QStringView(f).mid(i, n);
                break;
            }
            i += n;
        }
    }

    QString out;

private:
    const FormatSettings &s_;
    const Parts &p_;
};

}  // namespace

QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &settings) {
    Parts p;
    p.date = DecodeDate(value);
    p.time = DecodeTime(value);
    p.dayOfWeek = DayOfWeek(value);
    p.hasTime = p.time.hour || p.time.minute || p.time.second || p.time.msec;
    Formatter f(settings, p);
    f.out.reserve(32);
    f.run(format, 0);
    return f.out;
}

QString FormatDateTime(const QString &format, TDateTime value) {
    return FormatDateTime(format, value, formatSettings());
}

}  // namespace zt::datetime
