#pragma once
// The plain rules of the accounts: logon names, who the administrator is, when a saved logon may be used
// and which password text lets an account in. No widgets and no data module: the routines of
// accounts/Logon.h apply them to the tables, the settings and the dialogs.

#include <QString>
#include <optional>

// The administrator's logon name and account key; nobody's key.
inline const QString kAdminName = QStringLiteral("admin");
inline constexpr int kAdminKey = 0;
inline constexpr int kNobodyKey = -1;

// An employee's logon name, "Last, First": the part before the first comma is the last name; after it,
// leading blanks are skipped and the rest (trailing blanks included) is the first name. Without a comma
// the whole text is the last name.
struct TLogonName {
    QString last, first;
};
TLogonName SplitName(const QString &name);
QString EmployeeLogonName(const QString &last, const QString &first);

// Only the exact text "admin" is the administrator. A name that would resolve to the administrator by a
// looser reading ("ADMIN", "admin,", "admin, ") names no account at all.
bool IsAdminName(const QString &name);
bool LooksLikeAdminName(const QString &name);

// The saved logon's name as it is offered again: exactly one blank after the comma.
QString NormalizeSavedName(const QString &savedName);

// Whether the saved logon may be used, from the Save Password value, the network user name it was saved
// by and the current one; storeNetUser says the current name is to be written as the saving user's.
struct TSavedLogonUse {
    bool usable = false;
    bool storeNetUser = false;
};
TSavedLogonUse DecideSavedLogon(const QString &savePassword, const QString &savedNetUser,
                                const std::optional<QString> &currentNetUser);

// A saved stored form lets the account in when the account has no password, or when it is the account's
// stored form exactly.
bool SavedPasswordPasses(const QString &accountStored, const QString &savedStored);
// Typed text lets the account in when the account has no password (any text), or when it verifies.
bool TypedPasswordPasses(const QString &accountStored, const QString &typed);
// The logon dialog shows the saved password (as a placeholder, never the password) only while saving
// is on and the saved stored form is the account's current one; a stale form shows nothing.
bool PrefillsSavedPassword(bool saving, const QString &accountStored, const QString &savedStored);
