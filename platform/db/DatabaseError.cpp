#include "db/DatabaseError.h"

namespace zt::db {

DatabaseError::DatabaseError(const QString &message, Kind kind)
    : message_(message), utf8_(message.toUtf8()), kind_(kind) {}

RecordLockedError::RecordLockedError()
    : DatabaseError(QStringLiteral("The record is being edited by another user. Try again later."), Kind::RecordLocked) {}

}  // namespace zt::db
