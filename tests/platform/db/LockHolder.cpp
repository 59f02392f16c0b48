// A second client program for the tests, so that a client can die while it holds a lock.
//   db_lock_holder pg <socket folder> <port> <database> <table> <integer field> <key value or ->
//       opens the table (in the field's order, or its natural order with "-"), edits the row with that key
//       (or the first row), prints "locked" and waits until it is killed or its input ends.
//   db_lock_holder sqlite <file>
//       opens the file, prints "opened" (then waits like above) or "error: <message>" and exits 1.

#include "db/Database.h"
#include "db/Table.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace zt::db;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        TDatabase db;
        TTable table(&db);  // lives until the end: it holds the lock
        ConnectionParams params;
        if (args.value(1) == QStringLiteral("sqlite") && args.size() == 3) {
            params.backend = Backend::Sqlite;
            params.sqlitePath = args[2];
            db.Open(params);
            std::printf("opened\n");
        } else if (args.value(1) == QStringLiteral("pg") && args.size() == 8) {
            params.backend = Backend::Postgres;
            params.host = args[2];
            params.port = args[3].toInt();
            params.databaseName = args[4];
            db.Open(params);
            table.SetTableName(args[5]);
            const bool natural = args[7] == QStringLiteral("-");
            table.AddField(args[6], FieldType::Integer);
            if (!natural) table.SetIndexFieldNames(args[6]);
            table.Open();
            if (!natural && !table.FindKey({args[7].toInt()})) throw DatabaseError(QStringLiteral("no such row"));
            table.Edit();
            std::printf("locked\n");
        } else {
            std::fprintf(stderr, "usage: db_lock_holder pg|sqlite ...\n");
            return 2;
        }
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    } catch (const DatabaseError &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
}
