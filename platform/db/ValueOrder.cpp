#include "db/ValueOrder.h"

#include <algorithm>

namespace zt::db {

int compareText(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x == y) continue;
        // UTF-16 units in code point order: surrogates (U+10000 and up) sort after U+E000..U+FFFF.
        if (x >= 0xD800) x = x >= 0xE000 ? x - 0x800 : x + 0x2000;
        if (y >= 0xD800) y = y >= 0xE000 ? y - 0x800 : y + 0x2000;
        return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareValues(const QVariant &a, const QVariant &b, FieldType type) {
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return compareText(a.toString(), b.toString());
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean: {
        const bool x = a.toBool(), y = b.toBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    case FieldType::DateTime: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

}  // namespace zt::db
