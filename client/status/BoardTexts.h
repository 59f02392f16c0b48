#pragma once
// The texts of the board's calculated columns and of the holiday list, from a row's stored values.

#include "datetime/DateTime.h"

#include <QString>

// A moment: return times and changes stamped with a time ("WED MAR03 2:05 PM").
inline const QString kMomentFormat = QStringLiteral("ddd mmmdd t");
// A date alone: changes stamped without a time and holiday dates ("WED MAR03 '99").
inline const QString kDateAloneFormat = QStringLiteral("ddd mmmdd \"'\"yy");

inline const QString kAdministratorName = QStringLiteral("Administrator");
inline const QString kUnknownName = QStringLiteral("Unknown");
inline const QString kNoReturnText = QStringLiteral("None");

// The name of the placeholder row of an employee being added.
inline const QString kPlaceholderFirstName = QStringLiteral("DDD");
inline const QString kPlaceholderLastName = QStringLiteral("WWW");

// "First Last" in first-name order, "Last, First" in any other; empty for the placeholder row.
QString BoardName(const QString &firstName, const QString &lastName, bool firstNameOrder);
// "First Last": how the board names who changed a row.
QString PersonName(const QString &firstName, const QString &lastName);

// "None" for the no-return date (compared exactly), else the moment.
QString ReturnText(zt::datetime::TDateTime returnTime,
                   zt::datetime::TDateTime noReturnDate = zt::datetime::kNoReturnDate);

// "when; who": the moment when the row shows times and the stamp has one, else the date alone.
QString LastChangedText(zt::datetime::TDateTime lastUpdated, bool showTime, const QString &who);

QString DateAloneText(zt::datetime::TDateTime day);
