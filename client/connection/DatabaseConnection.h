#pragma once
// Opening the office database named by this machine's database client configuration
// (HKEY_LOCAL_MACHINE Protocol and ServerName; "Single User" when missing).

#include "db/Database.h"

#include <QString>
#include <stdexcept>

// The embedded default database: $XDG_DATA_HOME/zentary/zentary.db.
QString DefaultDatabasePath();
// The machine's settings file exists, but its protocol or server name cannot be read. Guessing "Single
// User" would open an office of this workstation's own, where nobody sees its statuses.
class MachineSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection the machine's settings name; throws MachineSettingsError when they cannot be read, and
// zt::db::DatabaseError for a protocol that does not exist here or a TCP/IP server name without an address.
zt::db::ConnectionParams ConfiguredConnection();
// Opens that database, creates the missing tables and makes it the default database of table components
// that name none; throws zt::db::DatabaseError.
void OpenClientDatabase(zt::db::TDatabase &database);
