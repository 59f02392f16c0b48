#pragma once
// Opening the office database named by this machine's database client configuration
// (HKEY_LOCAL_MACHINE Protocol and ServerName; "Single User" when missing).

#include "db/Database.h"

#include <QString>

// The embedded default database: $XDG_DATA_HOME/zentary/zentary.db.
QString DefaultDatabasePath();
// The connection the machine's settings name; throws zt::db::DatabaseError for a protocol that does
// not exist here or a TCP/IP server name without an address.
zt::db::ConnectionParams ConfiguredConnection();
// Opens that database, creates the missing tables and makes it the default database of table components
// that name none; throws zt::db::DatabaseError.
void OpenClientDatabase(zt::db::TDatabase &database);
