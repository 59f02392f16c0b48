#include "db/ValueOrder.h"

#include "datetime/DateTime.h"

#include <cstdint>

namespace zt::db {

int compareText(const QString &a, const QString &b) { return compareText(QStringView(a), QStringView(b)); }

int compareText(QStringView a, QStringView b) { return compareUnits(a.utf16(), a.size(), b.utf16(), b.size()); }

namespace {

// The value itself when the variant holds a T (no copy, no conversion); null otherwise.
template <typename T>
const T *held(const QVariant &v) {
    return v.metaType() == QMetaType::fromType<T>() ? static_cast<const T *>(v.constData()) : nullptr;
}

}  // namespace

// Searches compare many times per row: values of the field's own type are read in place.
int compareValues(const QVariant &a, const QVariant &b, FieldType type) {
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString *x = held<QString>(a), *y = held<QString>(b);
        if (x && y) return compareText(*x, *y);
        return compareText(a.toString(), b.toString());
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const int *xi = held<int>(a), *yi = held<int>(b);
        if (xi && yi) return *xi < *yi ? -1 : (*xi > *yi ? 1 : 0);
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean: {
        const bool x = a.toBool(), y = b.toBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    case FieldType::DateTime: {
        // By the moment, as the server orders the stored date-times: before day 0 the day count's
        // fraction runs backwards (6:00 on day -1 is -1.25, 18:00 is -1.75).
        const double *xd = held<double>(a), *yd = held<double>(b);
        const std::int64_t x = zt::datetime::toMsSinceEpoch(xd ? *xd : a.toDouble());
        const std::int64_t y = zt::datetime::toMsSinceEpoch(yd ? *yd : b.toDouble());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

}  // namespace zt::db
