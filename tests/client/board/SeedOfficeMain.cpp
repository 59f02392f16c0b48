// Seeds the configured office database with twenty employees in three groups, for a look at the board.
#include "connection/DatabaseConnection.h"
#include "SeedOffice.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        zt::db::TDatabase database;
        OpenClientDatabase(database);
        SeedOffice(database, ThreeGroups(), TwentyEmployees(), zt::datetime::Now());
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
