/*
 * Reads the machine's protocol and server name, turns them into connection parameters, and opens
 * that database, creating missing tables and making it the default database.
 */
#include "connection/DatabaseConnection.h"

#include "data/DatabaseSchema.h"
#include "settings/AppSettings.h"

#include <QStandardPaths>

QString DefaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zentary/zentary.db");
}

zt::db::ConnectionParams ConfiguredConnection() {
    // A value that exists but cannot be read stops start-up, since the defaults below would
    // otherwise pick Single User.
    for (const QString &name : {QStringLiteral("Protocol"), QStringLiteral("ServerName")}) {
        const QString why = zt::registry::unreadableValue(HKEY_LOCAL_MACHINE, kClientConfigKey, name);
        if (why.isEmpty()) continue;
        throw MachineSettingsError(
            QStringLiteral("Zentary cannot tell which database server to use: the settings file %1 cannot be read "
                           "(%2). It does not start until the file is mended.")
                .arg(zt::registry::rootFilePath(HKEY_LOCAL_MACHINE), why)
                .toStdString());
    }
    // Readable but absent values fall back: the protocol to Single User, the server name to empty.
    const QString protocol = RegReadString(HKEY_LOCAL_MACHINE, kProtocolPath, QStringLiteral("Single User"));
    const QString serverName = RegReadString(HKEY_LOCAL_MACHINE, kServerNamePath, QString());
    return zt::db::ConnectionFromSettings(protocol, serverName, DefaultDatabasePath());
}

void OpenClientDatabase(zt::db::TDatabase &database) {
    database.Open(ConfiguredConnection());
    // SetDefault comes last, so a database whose open or table creation threw never becomes the
    // default.
    CreateClientTables(database);
    zt::db::TDatabase::SetDefault(&database);
}
