#pragma once
// Stored password form: a salted one-way hash (Argon2id) of a non-empty password, and the empty text
// for no password. Nothing turns a stored form back into the password: typed text is verified against it,
// and two stored forms are compared as texts.

#include <QString>

// The account key is kept for the callers' sake; the salt alone makes each stored form unique.
QString EncodePassword(const QString &plain, int accountKey);
// True when the typed text is the password of the stored form. Nothing matches the empty stored form:
// an account without a password is told by IsNoPassword.
bool PasswordMatches(const QString &typed, const QString &stored);
// True when the stored form (or an empty field) means that there is no password.
bool IsNoPassword(const QString &stored);

// New stored forms cost what an interactive logon can afford (64 MiB of memory, a tenth of a second or
// more). A test that makes hundreds of them asks for the least the hash allows instead; a stored form
// carries the cost it was made with, so checking a password against it is as cheap.
void SetMinimalPasswordCostForTesting(bool minimal);

// Longest stored form: the table fields and settings values are sized for it.
inline constexpr int kStoredPasswordSize = 128;
