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

}  // namespace zt::db
