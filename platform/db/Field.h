#pragma once
// TField: one field of a table component, declared by the table's owner (name, type, size, display
// properties) and read and written through the table's current record.
//
// - Data fields map to the stored column of the same name; calculated fields are filled by the table's
//   OnCalcFields; lookup fields show the result field of the lookup table's row whose key fields equal
//   this record's key fields (looked up when a record is fetched and whenever a key field changes);
//   writing a lookup field sets the key fields to those of the lookup row that shows the value.
// - Writing a data or lookup key field needs edit or insert state (else DatabaseError, Kind::NotEditing);
//   calculated fields may also be written while the table calculates (dsCalcFields). ReadOnly only keeps
//   data-aware controls from changing the field (CanModify); code may still write it.
// - String fields keep at most Size characters: longer text is cut when it is assigned, on every backend.
//   A field over a stored column of fewer characters keeps what the column holds (the table tells it at
//   Open, when the table's definition is known). The empty text is null, as the platform's string fields
//   have it (so a required string field must not be empty). NUL characters, which PostgreSQL cannot
//   store, are dropped from strings and memos.
// - Conversions: AsString of an integer is its decimal text, of a Boolean "True"/"False", of a date-time
//   the "c" format; AsInteger of a text parses it (DatabaseError when it is no number). Null reads as "",
//   0, false, 0.0. Memo fields are read and written with AsString.

#include "db/FieldType.h"
#include "datetime/DateTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace zt::db {

class TTable;

// The text that a string column of that size holds (0: no limit): NUL characters dropped, then cut to
// whole characters, as the server counts them.
QString StoredText(const QString &text, int size);

enum class FieldKind { Data, Calculated, Lookup };

class TField {
public:
    TField(TTable &table, const QString &name, FieldType type, int size, FieldKind kind, int index);

    TTable &DataSet() const { return table_; }
    const QString &FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Size() const { return size_; }
    FieldKind Kind() const { return kind_; }
    bool Calculated() const { return kind_ == FieldKind::Calculated; }
    bool Lookup() const { return kind_ == FieldKind::Lookup; }
    int Index() const { return index_; }  // position in the table's field list

    // Display properties (DisplayLabel defaults to the field name, DisplayWidth to the size for strings
    // and to 10 otherwise, until a width is set; any width set is kept as it is, 0 and negative ones too).
    QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void SetDisplayLabel(const QString &label) { label_ = label; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { width_ = width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // True when a data-aware control may change the field now (table editable, field not read-only).
    bool CanModify() const;

    // Lookup definition: this table's key fields (";"-separated), the lookup table, its key fields and
    // the field whose value this field shows.
    void SetLookup(TTable *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &lookupResultField);
    TTable *LookupDataSet() const { return lookupDataSet_; }
    const QString &KeyFields() const { return keyFields_; }
    const QString &LookupKeyFields() const { return lookupKeyFields_; }
    const QString &LookupResultField() const { return lookupResultField_; }

    // The current record's value (QVariant of QString, int, bool or double for a date-time; invalid for null).
    QVariant Value() const;
    void SetValue(const QVariant &value);
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    void SetAsString(const QString &text);
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    zt::datetime::TDateTime AsDateTime() const;
    void SetAsDateTime(zt::datetime::TDateTime value);
    // The text a control shows (the same as AsString).
    QString DisplayText() const { return AsString(); }

    // Converts any value to this field's stored form (cut, parsed); invalid QVariant for null.
    QVariant normalize(const QVariant &value) const;
    // The text of a stored-form value, as AsString gives it.
    QString textOf(const QVariant &value) const;
    // For the table: the stored column this data field reads; a string column of fewer characters
    // limits the field's size.
    void fitColumn(const ColumnDef &column);

private:
    TTable &table_;
    QString name_;
    FieldType type_;
    int size_;
    FieldKind kind_;
    int index_;
    QString label_;
    std::optional<int> width_;
    bool visible_ = true;
    bool required_ = false;
    bool readOnly_ = false;
    TTable *lookupDataSet_ = nullptr;
    QString keyFields_, lookupKeyFields_, lookupResultField_;
};

}  // namespace zt::db
