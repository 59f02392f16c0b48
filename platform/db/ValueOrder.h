#pragma once
// The order of field values that every index uses, the same on both backends: null first, strings by
// character code (code point, as PostgreSQL's "C" collation and SQLite's BINARY compare UTF-8), numbers,
// Booleans (false first) and date-times by value.

#include "db/FieldType.h"

#include <QStringView>
#include <QVariant>

namespace zt::db {

int compareText(const QString &a, const QString &b);
int compareText(QStringView a, QStringView b);
int compareValues(const QVariant &a, const QVariant &b, FieldType type);

// compareText's order over UTF-16 units or Latin-1 bytes (char16_t or uchar), in any pairing.
template <typename A, typename B>
int compareUnits(const A *a, qsizetype na, const B *b, qsizetype nb) {
    const qsizetype n = na < nb ? na : nb;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (x == y) continue;
        // UTF-16 units in code point order: surrogates (U+10000 and up) sort after U+E000..U+FFFF.
        if (x >= 0xD800) x = x >= 0xE000 ? x - 0x800 : x + 0x2000;
        if (y >= 0xD800) y = y >= 0xE000 ? y - 0x800 : y + 0x2000;
        return x < y ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

}  // namespace zt::db
