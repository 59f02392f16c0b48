#include "connection/DatabaseConnection.h"

#include "data/DatabaseSchema.h"
#include "settings/AppSettings.h"

#include <QStandardPaths>

QString DefaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zentary/zentary.db");
}

zt::db::ConnectionParams ConfiguredConnection() {
    const QString protocol = RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, QStringLiteral("Single User"));
    const QString serverName = RegReadString(HKEY_LOCAL_MACHINE, kServerNamePath, QString());
    return zt::db::ConnectionFromSettings(protocol, serverName, DefaultDatabasePath());
}

void OpenClientDatabase(zt::db::TDatabase &database) {
    database.Open(ConfiguredConnection());
    CreateClientTables(database);
    zt::db::TDatabase::SetDefault(&database);
}
