#include "db/DatabaseError.h"

namespace zt::db {

DatabaseError::DatabaseError(const QString &message, Kind kind)
    : message_(message), utf8_(message.toUtf8()), kind_(kind) {}

}  // namespace zt::db
