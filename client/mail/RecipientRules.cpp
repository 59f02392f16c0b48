/*
 * Stateless helpers behind the Select Recipients dialog: they build the texts its lists show and
 * hand to the mail component, match typed text against a sorted list, order and find list entries,
 * and decide which employees get a refusal. EmployeeEntryText feeds RecipientRefusal, and
 * FindTypedEntry rests on ComparePrefix.
 */
#include "mail/RecipientRules.h"

#include <algorithm>

QString GroupEntryText(const QString &groupName) { return QLatin1Char('<') + groupName + QLatin1Char('>'); }

QString EmployeeEntryText(const QString &firstName, const QString &lastName, bool firstLast) {
    return firstLast ? firstName + QLatin1Char(' ') + lastName : lastName + QStringLiteral(", ") + firstName;
}

QString RecipientString(const QString &entryText, const QString &eMail) {
    return entryText + QLatin1Char('|') + eMail;
}

namespace {

// Only a to z are folded, so 'b' (0x62) becomes 'B' (0x42) while accented letters keep their
// codes.
char16_t upperAscii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

}  // namespace

int ComparePrefix(const QString &typed, const QString &entryText) {
    // Only the common prefix counts, so typed "Sm" against "Smith" gives 0, and so does typed
    // "Smithers" against "Smith".
    const qsizetype n = std::min(typed.size(), entryText.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(upperAscii(typed[i])) - int(upperAscii(entryText[i]));
        if (d != 0) return d;
    }
    return 0;
}

int FindTypedEntry(const QStringList &entries, const QString &typed) {
    if (entries.isEmpty()) return -1;
    // Empty typed text selects the first entry.
    if (typed.isEmpty()) return 0;
    for (int i = 0; i < entries.size(); ++i) {
        const int c = ComparePrefix(typed, entries[i]);
        if (c == 0) return i;
        // With entries "Adams", "Brown", "Clark" and typed "Bz": at 0 'B'-'A' > 0; at 1 'Z'-'R' >
        // 0; at 2 'B'-'C' < 0, so 1 ("Brown") is returned. At i = 0, max keeps 0.
        if (c < 0) return std::max(0, i - 1);
    }
    return int(entries.size()) - 1;
}

bool EntrySortsBefore(const QString &a, const QString &b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Texts equal apart from case fall back to code order, "ABC" before "abc", so the order stays
    // strict for upper_bound.
    return c != 0 ? c < 0 : a < b;
}

int SortedInsertPosition(const QStringList &entries, const QString &text) {
    // upper_bound needs entries already in this order and puts a new text after any equal ones.
    return int(std::upper_bound(entries.begin(), entries.end(), text, EntrySortsBefore) - entries.begin());
}

bool HoldsEntry(const QStringList &entries, const QString &text) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &e) { return e.compare(text, Qt::CaseInsensitive) == 0; });
}

QString RecipientRefusal(const QString &firstName, const QString &lastName, const QString &eMail) {
    // Trimmed so a missing first or last name leaves no edge space.
    const QString who = EmployeeEntryText(firstName, lastName, true).trimmed();
    const auto holds = [&](auto... chars) {
        for (const QString &s : {firstName, lastName, eMail})
            if (((s.contains(QLatin1Char(chars))) || ...)) return true;
        return false;
    };
    if (holds('|'))
        return QStringLiteral("Mail cannot be sent to %1 <%2>: a name or an e-mail address may not hold a \"|\".")
            .arg(who, eMail);
    if (holds('\n', '\r'))
        return QStringLiteral("Mail cannot be sent to %1: a name or an e-mail address may not hold a line break.")
            .arg(who.simplified());
    if (eMail.startsWith(QLatin1Char('-')))
        return QStringLiteral("Mail cannot be sent to %1 <%2>: an e-mail address may not start with \"-\".")
            .arg(who, eMail);
    return {};
}
