/*
 * Splits and builds "Last, First" logon names, tells the exact administrator name from near
 * misses, and decides from plain values whether a saved logon and its password may be used. The
 * password rules lean on PasswordCoder: an empty stored form (IsNoPassword) lets any text in,
 * otherwise a saved form must equal the account's stored text and typed text must verify against
 * it.
 */
#include "accounts/LogonRules.h"

#include "accounts/PasswordCoder.h"

TLogonName SplitName(const QString &name) {
    const qsizetype comma = name.indexOf(u',');
    if (comma < 0) return {name, QString()};
    qsizetype start = comma + 1;
    while (start < name.size() && name.at(start) == u' ') ++start;
    return {name.left(comma), name.mid(start)};
}

QString EmployeeLogonName(const QString &last, const QString &first) { return last + QStringLiteral(", ") + first; }

bool IsAdminName(const QString &name) { return name == kAdminName; }

bool LooksLikeAdminName(const QString &name) {
    const TLogonName split = SplitName(name);
    // Example: "ADMIN" splits to last "ADMIN" with an empty first, matches ignoring case and is
    // not exact, so true; "admin, " also gives an empty first and is true; "admin" itself is
    // false.
    return split.first.isEmpty() && split.last.compare(kAdminName, Qt::CaseInsensitive) == 0 && !IsAdminName(name);
}

QString NormalizeSavedName(const QString &savedName) {
    const TLogonName split = SplitName(savedName);
    // "Smith,Ann" comes back as "Smith, Ann"; "Smith," has an empty first part and is returned
    // unchanged.
    return split.first.isEmpty() ? savedName : EmployeeLogonName(split.last, split.first);
}

TSavedLogonUse DecideSavedLogon(const QString &savePassword, const QString &savedNetUser,
                                const std::optional<QString> &currentNetUser) {
    TSavedLogonUse use;
    // Only the exact text "Yes" makes the saved logon usable.
    use.usable = savePassword == QStringLiteral("Yes");
    // Without a current network user name the saved one is not checked at all.
    if (use.usable && currentNetUser) {
        // A logon saved with no network user is adopted by the current one; otherwise the two
        // names must be equal.
        if (savedNetUser.isEmpty()) use.storeNetUser = true;
        else use.usable = savedNetUser == *currentNetUser;
    }
    return use;
}

bool SavedPasswordPasses(const QString &accountStored, const QString &savedStored) {
    return IsNoPassword(accountStored) || accountStored == savedStored;
}

bool TypedPasswordPasses(const QString &accountStored, const QString &typed) {
    return IsNoPassword(accountStored) || PasswordMatches(typed, accountStored);
}

bool PrefillsSavedPassword(bool saving, const QString &accountStored, const QString &savedStored) {
    // An account without a password never prefills, even though SavedPasswordPasses would let it
    // in.
    return saving && !IsNoPassword(accountStored) && accountStored == savedStored;
}
