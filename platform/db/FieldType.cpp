/*
 * Finds a table's column or index by name, ignoring case; the pointer points into the table's own
 * vector, or is null when nothing matches.
 */
#include "db/FieldType.h"

namespace zt::db {

const ColumnDef *TableDef::column(const QString &name) const {
    for (const auto &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &name) const {
    for (const auto &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

}  // namespace zt::db
