/*
 * Wraps libsodium's crypto_pwhash string interface: EncodePassword hashes non-empty text into a
 * self-describing Latin-1 string, and PasswordMatches verifies typed text against such a string.
 * The library is started once, on first use by either call, and a process-wide atomic flag chooses
 * minimal or interactive cost for new hashes.
 */
#include "accounts/PasswordCoder.h"

#include <sodium.h>

#include <QByteArray>
#include <atomic>
#include <stdexcept>

namespace {

std::atomic<bool> minimalCost{false};

void ensureSodium() {
    // The static runs sodium_init only on the first call; a failed start is remembered and throws
    // again on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("The password library could not be started.");
}

}  // namespace

QString EncodePassword(const QString &plain, int /*accountKey*/) {
    // The empty text is the stored form for no password, so no hash is made for it.
    if (plain.isEmpty()) return QString();
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool minimal = minimalCost.load();
    if (crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Not enough memory to store the password.");
    }
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString &typed, const QString &stored) {
    // No password is not a password that empty text matches: callers ask IsNoPassword first.
    if (IsNoPassword(stored) || typed.isEmpty()) return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // crypto_pwhash_str_verify reads a NUL-terminated string that fits a crypto_pwhash_STRBYTES
    // buffer; a longer text cannot be a hash made here and is refused before it is passed in.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

bool IsNoPassword(const QString &stored) { return stored.isEmpty(); }

void SetMinimalPasswordCostForTesting(bool minimal) { minimalCost = minimal; }
