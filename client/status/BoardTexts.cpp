/*
 * Builds the board's display texts from a row's stored values. Names are joined around a
 * separator, and return and last-changed times go through FormatDateTime with one of the two
 * header formats.
 */
#include "status/BoardTexts.h"

#include "datetime/DateFormat.h"

#include <algorithm>

using namespace zt::datetime;

namespace {

// a + separator + b in one allocation: the board builds these for every row.
QString joined(const QString &a, QStringView separator, const QString &b) {
    // The exact length is known up front, so the string is created uninitialized and filled by
    // three copies, each advancing p past what it wrote.
    QString out(a.size() + separator.size() + b.size(), Qt::Uninitialized);
    QChar *p = out.data();
    p = std::copy_n(a.constData(), a.size(), p);
    p = std::copy_n(separator.data(), separator.size(), p);
    std::copy_n(b.constData(), b.size(), p);
    return out;
}

}  // namespace

QString BoardName(const QString &firstName, const QString &lastName, bool firstNameOrder) {
    // The name is blanked only when both parts match the placeholder; a row with just one of them
    // shows normally.
    if (firstName == kPlaceholderFirstName && lastName == kPlaceholderLastName) return QString();
    return firstNameOrder ? PersonName(firstName, lastName) : joined(lastName, u", ", firstName);
}

QString PersonName(const QString &firstName, const QString &lastName) { return joined(firstName, u" ", lastName); }

QString ReturnText(TDateTime returnTime, TDateTime noReturnDate) {
    // The comparison is exact: a time that differs even slightly from noReturnDate is formatted as
    // a moment.
    if (returnTime == noReturnDate) return kNoReturnText;
    return FormatDateTime(kMomentFormat, returnTime);
}

QString LastChangedText(TDateTime lastUpdated, bool showTime, const QString &who) {
    // A stamp whose time part is exactly zero counts as having no time, so it shows the date alone
    // even when showTime is set.
    const bool hasTime = TimeOf(lastUpdated) != 0;
    return FormatDateTime(showTime && hasTime ? kMomentFormat : kDateAloneFormat, lastUpdated, {u"; ", who});
}

QString DateAloneText(TDateTime day) { return FormatDateTime(kDateAloneFormat, day); }
