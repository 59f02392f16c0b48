// A second client program for the tests, so that a client can die in the middle of an employee add.
//   employee_adding_client <socket folder> <port> <database> master|placeholder
// opens the office database as the administrator, starts an add, stops after the named step (the master
// edit that took the key, or the placeholder post with the row in edit state again), prints "key <k>" and
// waits until it is killed.

#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "data/EmployeeEdit.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace zt::db;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: employee_adding_client <socket folder> <port> <database> master|placeholder\n");
        return 2;
    }
    try {
        ConnectionParams params;
        params.backend = Backend::Postgres;
        params.host = args[1];
        params.port = args[2].toInt();
        params.databaseName = args[3];
        TDatabase db;
        db.Open(params);
        CreateClientTables(db);
        TDataMod dm(&db);
        dm.FUserKey = 0;
        dm.FUserName = QStringLiteral("admin");
        auto stop = [](int key) {
            std::printf("key %d\n", key);
            std::fflush(stdout);
            for (;;) pause();
        };
        if (args[4] == QStringLiteral("master"))
            EmployeeEditHooks.showAllEmployees = [&] { stop(dm.TableMasterEmpNext->AsInteger() - 1); };
        else
            EmployeeEditHooks.updateMainControls = [&](bool editing) {
                if (editing) stop(dm.TableEmpEmpKey->AsInteger());
            };
        AddEmployee();
        std::printf("error: the add did not stop\n");
        return 1;
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
}
