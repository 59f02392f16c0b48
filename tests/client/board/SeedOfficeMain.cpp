// Seeds the configured office database with a demo office in three groups, for a look at the board or for
// measuring: twenty employees, or as many as the one argument asks for.
//   zt_seed_office [employees]
#include "connection/DatabaseConnection.h"
#include "SeedOffice.h"

#include <QCoreApplication>
#include <QStringList>
#include <iostream>
#include <string>

namespace {
constexpr int kMostEmployees = 100000;
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::string usage =
        "usage: zt_seed_office [employees]   (1 to " + std::to_string(kMostEmployees) + ", default 20)";
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::cout << usage << std::endl;
        return 0;
    }
    int count = 20;
    bool ok = args.size() <= 2;
    if (ok && args.size() == 2) count = args[1].toInt(&ok);
    if (!ok || count < 1 || count > kMostEmployees) {
        std::cerr << usage << std::endl;
        return 2;
    }
    try {
        zt::db::TDatabase database;
        OpenClientDatabase(database);
        SeedOffice(database, ThreeGroups(), OfficeEmployees(count), zt::datetime::Now());
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
