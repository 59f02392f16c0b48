/*
 * Builds the layer's exceptions: the base keeps the message as UTF-8 bytes too, so that what()
 * returns a pointer valid for the exception's lifetime. The subclasses fix their own message and
 * kind.
 */
#include "db/DatabaseError.h"

namespace zt::db {

DatabaseError::DatabaseError(const QString &message, Kind kind)
    : message_(message), utf8_(message.toUtf8()), kind_(kind) {}

RecordLockedError::RecordLockedError()
    : DatabaseError(QStringLiteral("The record is being edited by another user. Try again later."), Kind::RecordLocked) {}

DuplicateError::DuplicateError(const QString &table, const QStringList &fields)
    : DatabaseError(QStringLiteral("Table %1 already has a record with the same %2.")
                        .arg(table, fields.isEmpty() ? QStringLiteral("key") : fields.join(QStringLiteral(", "))),
                    Kind::Duplicate) {
    // An empty field list reads "the same key" in the message, but fields() stays empty.
    table_ = table;
    fields_ = fields;
}

}  // namespace zt::db
