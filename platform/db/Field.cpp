/*
 * Turns values assigned to a field into the form the table stores and reads typed values back from
 * the table's current row. A write passes through normalize, which cuts, parses or refuses the
 * value before the table receives it. Reads skip Value() and go straight to the row cells at the
 * field's index. StoredText applies the same cut that a string column of a given size applies, and
 * fitColumn narrows a field to its stored column when the table opens.
 */
#include "db/Field.h"

#include "datetime/DateFormat.h"
#include "db/DatabaseError.h"
#include "db/RowCells.h"
#include "db/Table.h"

#include <limits>

namespace zt::db {

namespace {

bool isTextType(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

}  // namespace

QString StoredText(const QString &text, int size) {
    QString kept = text;
    kept.remove(QChar(u'\0'));  // PostgreSQL cannot hold it; both backends store the same text
    // When the text has no more UTF-16 units than size, it cannot have more characters, so the
    // walk below is skipped.
    if (size <= 0 || kept.size() <= size) return kept;
    qsizetype units = 0;
    // Counts a surrogate pair as one character. For size 2 and "a😀b", 'a' takes 1 unit and the
    // emoji 2, so units is 3 and "a😀" is kept. An unpaired surrogate counts as one.
    for (int chars = 0; chars < size && units < kept.size(); ++chars)
        units += (kept.at(units).isHighSurrogate() && units + 1 < kept.size() && kept.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
    return kept.left(units);
}

TField::TField(TTable &table, const QString &name, FieldType type, int size, FieldKind kind, int index)
    : table_(table), name_(name), type_(type), size_(type == FieldType::String ? size : 0), kind_(kind), index_(index) {}

int TField::DisplayWidth() const {
    if (width_) return *width_;
    return type_ == FieldType::String ? size_ : 10;
}

bool TField::CanModify() const {
    // Calculated and AutoInc fields are never modifiable by controls, whatever ReadOnly says, and
    // the table must allow changes too.
    return !readOnly_ && kind_ != FieldKind::Calculated && type_ != FieldType::AutoInc && table_.CanModify();
}

void TField::SetLookup(TTable *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                       const QString &lookupResultField) {
    lookupDataSet_ = lookupDataSet;
    keyFields_ = keyFields;
    lookupKeyFields_ = lookupKeyFields;
    lookupResultField_ = lookupResultField;
}

QVariant TField::Value() const { return table_.fieldValue(*this); }
// If normalize throws, nothing reaches the table and the record keeps its old value.
void TField::SetValue(const QVariant &value) { table_.setFieldValue(*this, normalize(value)); }
bool TField::IsNull() const { return !Value().isValid(); }
void TField::Clear() { table_.setFieldValue(*this, QVariant()); }

QVariant TField::normalize(const QVariant &value) const {
    // An invalid QVariant is the layer's only form of null. A null of any type becomes it.
    if (!value.isValid() || value.isNull()) return {};
    const int held = value.typeId();
    switch (type_) {
    case FieldType::String:
    case FieldType::Memo: {
        // Most values come as text that fits: passed on as they are (calculated fields set several per row).
        if (held == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            // The empty text is stored as null, not as "".
            if (text.isEmpty()) return {};
            if ((size_ <= 0 || text.size() <= size_) && !text.contains(QChar(u'\0'))) return value;
        }
        // Non-text values are converted to text first, so an int 42 becomes "42". Text that
        // becomes empty after NUL removal becomes null.
        const QString text = StoredText(value.toString(), size_);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (held == QMetaType::Int) return value;
        if (held == QMetaType::Bool) return value.toBool() ? 1 : 0;
        if (value.typeId() == QMetaType::QString) {
            // Text is trimmed, so " 12 " gives 12 and blank text gives null. "1.5" and text
            // outside the int range fail toInt and throw.
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) return {};
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'.")
                                        .arg(value.toString(), DisplayLabel()));
            return number;
        }
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // Other numeric types are range-checked against int32. For example, 3000000000 exceeds
        // 2147483647 and throws.
        if (!ok || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'.")
                                    .arg(value.toString(), DisplayLabel()));
        return static_cast<int>(number);
    }
    case FieldType::Boolean: {
        // Text must be "True" or "False" in any case, and other text throws. Non-text values use
        // QVariant's own toBool.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) return {};
            if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
            if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
            throw DatabaseError(QStringLiteral("'%1' is not a valid Boolean value for field '%2'.")
                                    .arg(text, DisplayLabel()));
        }
        return value.toBool();
    }
    case FieldType::DateTime: {
        if (held == QMetaType::Double) return value;
        if (held == QMetaType::QDateTime) return zt::datetime::fromQDateTime(value.toDateTime());
        bool ok = false;
        const double day = value.toDouble(&ok);
        if (!ok || value.typeId() == QMetaType::QString)
            throw DatabaseError(QStringLiteral("'%1' is not a valid date and time for field '%2'.")
                                    .arg(value.toString(), DisplayLabel()));
        return day;
    }
    }
    return value;
}

void TField::fitColumn(const ColumnDef &column) {
    // The size only shrinks. A field of 50 over a column of 30 becomes 30, a field of 20 stays 20,
    // and an unlimited field (0) takes 30.
    if (type_ == FieldType::String && column.type == FieldType::String && column.size > 0 &&
        (size_ <= 0 || size_ > column.size))
        size_ = column.size;
}

QString TField::textOf(const QVariant &value) const {
    if (!value.isValid()) return {};
    switch (type_) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return zt::datetime::FormatDateTime(QStringLiteral("c"), value.toDouble());
    default:
        return value.toString();
    }
}

// The readers look at the value where the row holds it: calculations read many per row.
QString TField::AsString() const {
    // A missing cell set, meaning no current record, reads as null, as does a null cell. Both give
    // the defaults listed in the header.
    const RowCells *cells = table_.fieldCells(*this);
    if (!cells || cells->isNull(index_)) return {};
    if (isTextType(type_)) return cells->text(index_).toString();
    return textOf(cells->value(index_, type_));
}
void TField::SetAsString(const QString &text) { SetValue(text); }

std::int32_t TField::AsInteger() const {
    const RowCells *cells = table_.fieldCells(*this);
    if (!cells || cells->isNull(index_)) return 0;
    switch (type_) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Date-time fields fall through to the throw after the switch and are never converted to
        // integers.
        return static_cast<std::int32_t>(cells->integer(index_));
    case FieldType::Boolean:
        return cells->integer(index_) != 0 ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo: {
        const QString text = cells->text(index_).toString();
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'.")
                                    .arg(text, DisplayLabel()));
        return number;
    }
    case FieldType::DateTime:
        break;
    }
    throw DatabaseError(QStringLiteral("Field '%1' cannot be read as an integer.").arg(DisplayLabel()));
}
void TField::SetAsInteger(std::int32_t value) { SetValue(value); }

bool TField::AsBoolean() const {
    const RowCells *cells = table_.fieldCells(*this);
    if (!cells || cells->isNull(index_)) return false;
    // Any nonzero number reads as true. Text must be "True" or "False" after trimming, and other
    // text and date-times throw.
    if (type_ == FieldType::Boolean || type_ == FieldType::Integer || type_ == FieldType::AutoInc) return cells->integer(index_) != 0;
    if (isTextType(type_)) {
        const QString text = cells->text(index_).toString().trimmed();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    }
    throw DatabaseError(QStringLiteral("Field '%1' cannot be read as a Boolean.").arg(DisplayLabel()));
}
void TField::SetAsBoolean(bool value) { SetValue(value); }

zt::datetime::TDateTime TField::AsDateTime() const {
    const RowCells *cells = table_.fieldCells(*this);
    if (!cells || cells->isNull(index_)) return 0.0;
    if (type_ != FieldType::DateTime)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be read as a date and time.").arg(DisplayLabel()));
    // The cell holds the day number that normalize stored for a date-time.
    return cells->number(index_);
}
void TField::SetAsDateTime(zt::datetime::TDateTime value) {
    // The check comes before SetValue, so a day number is never passed to normalize for a field of
    // another type.
    if (type_ != FieldType::DateTime)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be written as a date and time.").arg(DisplayLabel()));
    SetValue(value);
}

}  // namespace zt::db
