/*
 * Formats a TDateTime with the platform's codes in two stages. Compiler reads a format text, with
 * the settings' nested formats expanded, into Steps over a shared text pool; write then walks
 * those steps for a decoded value and feeds a Writer. Compiled formats sit in a per-thread cache
 * of eight, keyed by the format and the four nested format texts, the oldest dropped first. Names,
 * separators and AM/PM strings are read from the settings at each write and never cached. Writer
 * gathers the result in a stack buffer and moves to a QString only when that overflows.
 */
#include "datetime/DateFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zt::datetime {

namespace {

bool startsWithNoCase(const QString &s, qsizetype i, QLatin1String what) {
    return QStringView(s).mid(i).startsWith(what, Qt::CaseInsensitive);
}

// True when an am/pm code follows before the next hour code (skipping quoted text).
bool amPmFollows(const QString &f, qsizetype i) {
    // An unclosed quote ends the search with false; in "hh:mm am/pm" the first h finds am/pm,
    // while in "hh:mm:hh am/pm" it meets another h first.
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

// A format is read once into steps; formatting a value then only walks them (boards format two dates a row).
enum class Op : std::uint8_t {
    Text,           // pool text
    AmPmText,       // the format's own am/pm letters: pool text, or the second one after noon
    AmPmName,       // the settings' AM/PM strings
    DateSeparator,
    TimeSeparator,
    Day,
    ShortDayName,
    LongDayName,
    Month,
    ShortMonthName,
    LongMonthName,
    Year2,
    Year4,
    Hour,
    Hour12,
    Minute,
    Second,
    Msec,
};

// For Text and AmPmText, start and size index the pool and pmStart points at the second letters;
// offsets stay valid as the pool grows.
struct Step {
    Op op = Op::Text;
    std::uint8_t width = 1;     // numbers: at least this many digits
    bool onlyWithTime = false;  // the time half of "c", left out at midnight
    qsizetype start = 0, size = 0, pmStart = 0;
};

struct CompiledFormat {
    QString pool;
    std::vector<Step> steps;
};

// Reads a format as the formatter's codes would have it, the nested formats (t, ddddd, c) taken from the
// settings at that moment; names and separators are left to the formatting itself.
class Compiler {
public:
    Compiler(const FormatSettings &s, CompiledFormat &out) : s_(s), out_(out) {}

    // Appends the steps of f to out_; onlyWithTime passes to everything nested inside, so the
    // whole time half of "c" is marked.
    void run(const QString &f, int depth, bool onlyWithTime) {
        // Nested formats may in turn name others; the depth stops a format that names itself.
        if (depth > 2) return;
        QChar lastToken;
        for (qsizetype i = 0; i < f.size();) {
            const QChar c = f[i];
            const QChar lc = c.toLower();
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // An unclosed quote takes the rest of the format as text.
                qsizetype close = f.indexOf(c, i + 1);
                if (close < 0) close = f.size();
                text(QStringView(f).mid(i + 1, close - i - 1), onlyWithTime);
                i = close + 1;
                continue;
            }
            // n is the run of one letter in either case, so "DdD" is a run of three.
            qsizetype n = 1;
            while (i + n < f.size() && f[i + n].toLower() == lc) ++n;
            // As the platform does: only letters count as the last token, so "h:mm" is hours and minutes.
            const bool minuteAfterHour = lc == QLatin1Char('m') && lastToken == QLatin1Char('h');
            if (c.isLetter()) lastToken = lc;
            switch (lc.unicode()) {
            case 'c':
                // Only one letter is consumed, so "cc" writes two full date-times; the space and
                // the time half are both marked onlyWithTime.
                run(s_.shortDateFormat, depth + 1, onlyWithTime);
                text(u" ", true);
                run(s_.longTimeFormat, depth + 1, true);
                i += 1;
                continue;
            case 'd':
                if (n <= 2) step(Op::Day, onlyWithTime, static_cast<int>(n));
                else if (n == 3) step(Op::ShortDayName, onlyWithTime);
                else if (n == 4) step(Op::LongDayName, onlyWithTime);
                else if (n == 5) run(s_.shortDateFormat, depth + 1, onlyWithTime);
                else run(s_.longDateFormat, depth + 1, onlyWithTime);
                // A run longer than six is split: "ddddddd" gives the long date and then a
                // one-letter day.
                n = qMin<qsizetype>(n, 6);
                break;
            case 'y':
                step(n <= 2 ? Op::Year2 : Op::Year4, onlyWithTime);
                // "yyy" is a four-digit year; "yyyyy" is a four-digit year followed by a two-digit
                // one.
                n = n <= 2 ? n : qMin<qsizetype>(n, 4);
                break;
            case 'm':
                // After an hour only two m are minutes; a third starts a new run, and since
                // lastToken is now m it is read as a month.
                if (minuteAfterHour) {
                    n = qMin<qsizetype>(n, 2);
                    step(Op::Minute, onlyWithTime, static_cast<int>(n));
                    break;
                }
                if (n <= 2) step(Op::Month, onlyWithTime, static_cast<int>(n));
                else if (n == 3) step(Op::ShortMonthName, onlyWithTime);
                else step(Op::LongMonthName, onlyWithTime);
                n = qMin<qsizetype>(n, 4);
                break;
            case 'h':
                n = qMin<qsizetype>(n, 2);
                // The am/pm search starts after this hour run, so the 12-hour choice is made for
                // each hour code on its own.
                step(amPmFollows(f, i + n) ? Op::Hour12 : Op::Hour, onlyWithTime, static_cast<int>(n));
                break;
            case 'n':
                n = qMin<qsizetype>(n, 2);
                step(Op::Minute, onlyWithTime, static_cast<int>(n));
                break;
            case 's':
                n = qMin<qsizetype>(n, 2);
                step(Op::Second, onlyWithTime, static_cast<int>(n));
                break;
            case 'z':
                // "zz" becomes two unpadded milliseconds in a row, and "zzzz" a three-digit one
                // followed by an unpadded one.
                n = n >= 3 ? 3 : 1;
                step(Op::Msec, onlyWithTime, static_cast<int>(n));
                break;
            case 't':
                n = qMin<qsizetype>(n, 2);
                // "tt" is the long time; a third t starts a new run.
                run(n == 1 ? s_.shortTimeFormat : s_.longTimeFormat, depth + 1, onlyWithTime);
                break;
            case 'a':
                if (startsWithNoCase(f, i, QLatin1String("am/pm"))) {
                    // The letters before and after the slash are kept as written, so "AM/PM"
                    // writes AM or PM and "am/pm" writes am or pm.
                    amPm(QStringView(f).mid(i, 2), QStringView(f).mid(i + 3, 2), onlyWithTime);
                    n = 5;
                } else if (startsWithNoCase(f, i, QLatin1String("a/p"))) {
                    amPm(QStringView(f).mid(i, 1), QStringView(f).mid(i + 2, 1), onlyWithTime);
                    n = 3;
                } else if (startsWithNoCase(f, i, QLatin1String("ampm"))) {
                    step(Op::AmPmName, onlyWithTime);
                    n = 4;
                } else {
                    // A lone a that starts no am/pm code is copied as text.
                    text(QStringView(f).mid(i, 1), onlyWithTime);
                    n = 1;
                }
                break;
            case '/':
                step(Op::DateSeparator, onlyWithTime);
                n = 1;
                break;
            case ':':
                step(Op::TimeSeparator, onlyWithTime);
                n = 1;
                break;
            default:
                // Any other run, letters, digits or spaces, is copied unchanged.
                text(QStringView(f).mid(i, n), onlyWithTime);
                break;
            }
            i += n;
        }
    }

private:
    void step(Op op, bool onlyWithTime, int width = 1) {
        Step s;
        s.op = op;
        s.width = static_cast<std::uint8_t>(width);
        s.onlyWithTime = onlyWithTime;
        out_.steps.push_back(s);
    }

    void text(QStringView t, bool onlyWithTime) {
        if (t.isEmpty()) return;
        // Text that follows text joins it.
        if (!out_.steps.empty()) {
            Step &last = out_.steps.back();
            if (last.op == Op::Text && last.onlyWithTime == onlyWithTime &&
                last.start + last.size == out_.pool.size()) {
                out_.pool += t;
                last.size += t.size();
                return;
            }
        }
        Step s;
        s.onlyWithTime = onlyWithTime;
        s.start = out_.pool.size();
        s.size = t.size();
        out_.pool += t;
        out_.steps.push_back(s);
    }

    void amPm(QStringView am, QStringView pm, bool onlyWithTime) {
        Step s;
        s.op = Op::AmPmText;
        s.onlyWithTime = onlyWithTime;
        s.start = out_.pool.size();
        s.size = am.size();  // both are as long: the same code in either case
        out_.pool += am;
        s.pmStart = out_.pool.size();
        out_.pool += pm;
        out_.steps.push_back(s);
    }

    const FormatSettings &s_;
    CompiledFormat &out_;
};

bool sameText(const QString &a, const QString &b) {
    // Two strings sharing one buffer match by pointer without comparing characters.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// What a compiled format depends on: its own text and the nested formats of the settings.
struct CacheEntry {
    QString format, shortDate, longDate, shortTime, longTime;
    CompiledFormat compiled;

    // The nested formats were expanded into the steps, so a change in any one of them compiles
    // anew.
    bool matches(const QString &f, const FormatSettings &s) const {
        return sameText(format, f) && sameText(shortTime, s.shortTimeFormat) &&
               sameText(shortDate, s.shortDateFormat) && sameText(longTime, s.longTimeFormat) &&
               sameText(longDate, s.longDateFormat);
    }
};

constexpr std::size_t kCacheSize = 8;

const CompiledFormat &compiled(const QString &format, const FormatSettings &settings) {
    // One cache a thread, so that formatting needs no lock.
    thread_local std::vector<CacheEntry> cache;
    for (const CacheEntry &e : cache) {
        if (e.matches(format, settings)) return e.compiled;
    }
    // The oldest entry inserted is dropped: a hit does not move an entry.
    if (cache.size() >= kCacheSize) cache.erase(cache.begin());
    CacheEntry e;
    e.format = format;
    e.shortDate = settings.shortDateFormat;
    e.longDate = settings.longDateFormat;
    e.shortTime = settings.shortTimeFormat;
    e.longTime = settings.longTimeFormat;
    Compiler(settings, e.compiled).run(format, 0, false);
    cache.push_back(std::move(e));
    // The reference lasts until this thread compiles another format, which may erase or move
    // entries; format uses it at once.
    return cache.back().compiled;
}

// Collects the text on the stack and makes one string of it at the end; a text longer than the buffer
// (long names) goes on in a string of its own.
class Writer {
public:
    void put(const char16_t *s, qsizetype n) {
        // While everything fits it stays in the buffer; once spilled, all later text goes to
        // long_, which starts with a copy of the buffer.
        if (!spilled_ && n <= kRoom - size_) {
            std::copy_n(s, n, buf_ + size_);
            size_ += n;
            return;
        }
        if (!spilled_) {
            long_.reserve(size_ + n + kRoom);
            long_.append(reinterpret_cast<const QChar *>(buf_), size_);
            spilled_ = true;
        }
        long_.append(reinterpret_cast<const QChar *>(s), n);
    }
    void put(const QChar *s, qsizetype n) { put(reinterpret_cast<const char16_t *>(s), n); }
    void put(const QString &s) { put(s.constData(), s.size()); }
    void put(QChar c) {
        if (!spilled_ && size_ < kRoom) buf_[size_++] = c.unicode();
        else put(&c, 1);
    }

    // At least `width` digits, zero-padded; the sign counts, as in arg().
    void number(int v, int width) {
        // Fast path: 7 with width 2 writes "07", with width 1 writes "7".
        if (v >= 0 && v < 100 && width <= 2 && !spilled_ && size_ + 2 <= kRoom) {  // days, hours, minutes
            if (v >= 10 || width == 2) buf_[size_++] = char16_t(u'0' + v / 10);
            buf_[size_++] = char16_t(u'0' + v % 10);
            return;
        }
        char16_t digits[24];
        qsizetype n = 0;
        char16_t reversed[12];
        int r = 0;
        const bool negative = v < 0;
        // The magnitude is taken in unsigned arithmetic, so the most negative int negates without
        // overflow.
        unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            reversed[r++] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (negative) digits[n++] = u'-';
        // Zeros pad until sign and digits reach the width, capped at twelve characters of sign and
        // zeros: -5 with width 4 writes "-005".
        for (int i = r + (negative ? 1 : 0); i < width && n < 12; ++i) digits[n++] = u'0';
        while (r) digits[n++] = reversed[--r];
        put(digits, n);
    }

    QString text() const { return spilled_ ? long_ : QString(reinterpret_cast<const QChar *>(buf_), size_); }

private:
    static constexpr qsizetype kRoom = 128;
    char16_t buf_[kRoom];  // left uninitialized: only the first size_ count
    qsizetype size_ = 0;
    bool spilled_ = false;
    QString long_;
};

void write(Writer &w, const CompiledFormat &c, const DateTimeParts &p, const FormatSettings &s) {
    const QChar *pool = c.pool.constData();
    // Only when hour, minute, second and millisecond are all zero are the onlyWithTime steps left
    // out.
    const bool hasTime = p.time.hour || p.time.minute || p.time.second || p.time.msec;
    for (const Step &st : c.steps) {
        if (st.onlyWithTime && !hasTime) continue;
        switch (st.op) {
        case Op::Text: w.put(pool + st.start, st.size); break;
        case Op::AmPmText: w.put(pool + (p.time.hour >= 12 ? st.pmStart : st.start), st.size); break;
        case Op::AmPmName: w.put(p.time.hour >= 12 ? s.timePMString : s.timeAMString); break;
        case Op::DateSeparator: w.put(s.dateSeparator); break;
        case Op::TimeSeparator: w.put(s.timeSeparator); break;
        case Op::Day: w.number(p.date.day, st.width); break;
        // dayOfWeek runs from 1 for Sunday to 7 for Saturday, so index 0 is Sunday's name.
        case Op::ShortDayName: w.put(s.shortDayNames[p.dayOfWeek - 1]); break;
        case Op::LongDayName: w.put(s.longDayNames[p.dayOfWeek - 1]); break;
        case Op::Month: w.number(p.date.month, st.width); break;
        case Op::ShortMonthName: w.put(s.shortMonthNames[p.date.month - 1]); break;
        case Op::LongMonthName: w.put(s.longMonthNames[p.date.month - 1]); break;
        // Always two digits: 2005 writes "05"; Year4 pads year 987 to "0987".
        case Op::Year2: w.number(p.date.year % 100, 2); break;
        case Op::Year4: w.number(p.date.year, 4); break;
        case Op::Hour: w.number(p.time.hour, st.width); break;
        case Op::Hour12: {
            // Hours 0 and 12 both write 12, and 13 writes 1.
            const int hour = p.time.hour % 12;
            w.number(hour == 0 ? 12 : hour, st.width);
            break;
        }
        case Op::Minute: w.number(p.time.minute, st.width); break;
        case Op::Second: w.number(p.time.second, st.width); break;
        case Op::Msec: w.number(p.time.msec, st.width); break;
        }
    }
}

void format(Writer &w, const QString &format, TDateTime value, const FormatSettings &settings) {
    const DateTimeParts p = DecodeDateTime(value);
    write(w, compiled(format, settings), p, settings);
}

}  // namespace

QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &settings) {
    Writer w;
    zt::datetime::format(w, format, value, settings);
    return w.text();
}

QString FormatDateTime(const QString &format, TDateTime value) {
    return FormatDateTime(format, value, formatSettings());
}

QString FormatDateTime(const QString &format, TDateTime value, std::initializer_list<QStringView> after) {
    Writer w;
    zt::datetime::format(w, format, value, formatSettings());
    // The extra text goes through the same writer, so the result is one string built once.
    for (QStringView text : after) w.put(text.data(), text.size());
    return w.text();
}

}  // namespace zt::datetime
