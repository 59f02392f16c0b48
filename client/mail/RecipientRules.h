#pragma once
// The plain rules of the Select Recipients dialog: entry texts, the type-to-find search, recipient strings,
// and the employees whose name or address cannot be handed to the mail component safely.

#include <QString>
#include <QStringList>

// "<Name>"; the All entry is GroupEntryText("All").
QString GroupEntryText(const QString &groupName);
// "First Last", or "Last, First".
QString EmployeeEntryText(const QString &firstName, const QString &lastName, bool firstLast);
// The mail component's recipient string: the entry text, a bar, the address.
QString RecipientString(const QString &entryText, const QString &eMail);

// Compares the first n characters of both (n the shorter length) by character code, a to z counting as A
// to Z: negative, 0 or positive as the typed part sorts before, equal to or after the entry's part.
int ComparePrefix(const QString &typed, const QString &entryText);
// The entry that typing selects in a sorted list: the first equal one; else the one before the first that
// sorts after the typed text (the first entry when that is the first); else the last. -1 for no entries.
int FindTypedEntry(const QStringList &entries, const QString &typed);

// The order of a sorted list box: letter case aside, then by character code.
bool EntrySortsBefore(const QString &a, const QString &b);
// Where a new text goes in a sorted list, and whether a text is there already (letter case aside).
int SortedInsertPosition(const QStringList &entries, const QString &text);
bool HoldsEntry(const QStringList &entries, const QString &text);

// Why mail cannot go to this employee, or empty: a bar in a name or the address (the recipient string is
// split at its first bar), a line break in either, an address that starts with "-".
QString RecipientRefusal(const QString &firstName, const QString &lastName, const QString &eMail);
