#pragma once
// Field types of the database layer and how a table's columns and indexes are declared.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace zt::db {

enum class FieldType {
    String,    // text of at most Size characters (longer text is cut)
    Integer,   // 32-bit signed
    Boolean,
    DateTime,  // zt::datetime::TDateTime, stored exact to the millisecond in the backend's date-time form
    Memo,      // text without a size limit
    AutoInc,   // a 32-bit integer column the application fills itself; read-only in data-aware controls
};

// A column of a stored table. Size only matters for String.
struct ColumnDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
};

// A named index: its key fields, in order. Strings are ordered by character code on every backend. A
// unique index makes the server refuse a second row with the same keys (rows whose keys hold a null
// are not compared).
struct IndexDef {
    QString name;
    QStringList fields;
    bool unique = false;
};

// A stored table: its columns (the hidden row id is added by the layer) and its indexes.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const;
    const IndexDef *index(const QString &name) const;
};

}  // namespace zt::db
