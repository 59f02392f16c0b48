/*
 * Each routine returns a default-constructed value, or does nothing with the database it is given.
 */
#include "DatabaseConnection.h"

#include "AppSettings.h"

#include <QStandardPaths>

QString DefaultDatabasePath() { return {}; }

zt::db::ConnectionParams ConfiguredConnection() { return {}; }

void OpenClientDatabase(zt::db::TDatabase &) {}
