/*
 * Builds the board's display texts: a person's name in either order, the return moment, the
 * last-changed stamp and a bare date. Every date text goes through FormatDateTime with the shared
 * format constants.
 */
#include "BoardTexts.h"

#include "datetime/DateFormat.h"

using namespace zt::datetime;

QString BoardName(const QString &firstName, const QString &lastName, bool firstNameOrder) {
    // The name is empty only when both parts are the placeholders; a placeholder in one part alone
    // is shown as it stands.
    if (firstName == kPlaceholderFirstName && lastName == kPlaceholderLastName) return QString();
    return firstNameOrder ? PersonName(firstName, lastName) : lastName + QStringLiteral(", ") + firstName;
}

QString PersonName(const QString &firstName, const QString &lastName) {
    return firstName + QLatin1Char(' ') + lastName;
}

QString ReturnText(TDateTime returnTime, TDateTime noReturnDate) {
    if (returnTime == noReturnDate) return kNoReturnText;
    return FormatDateTime(kMomentFormat, returnTime);
}

QString LastChangedText(TDateTime lastUpdated, bool showTime, const QString &who) {
    // A stamp whose time part is zero shows its date alone, even when showTime asks for the time.
    const bool hasTime = TimeOf(lastUpdated) != 0;
    const QString when = FormatDateTime(showTime && hasTime ? kMomentFormat : kDateAloneFormat, lastUpdated);
    return when + QStringLiteral("; ") + who;
}

QString DateAloneText(TDateTime day) { return FormatDateTime(kDateAloneFormat, day); }
