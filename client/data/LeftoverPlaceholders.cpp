#include "data/LeftoverPlaceholders.h"

#include "data/DatabaseSchema.h"
#include "data/UndoStep.h"
#include "status/BoardTexts.h"
#include "status/StatusRules.h"

#include "db/Database.h"
#include "db/Table.h"

#include <vector>

using namespace zt::db;

namespace {

// The rows of a detail table whose index begins with the employee's key.
void deleteRowsOf(TDatabase &database, const QString &table, int key) {
    TTable rows(&database);
    rows.SetTableName(table);
    rows.SetIndexName(QStringLiteral("Primary"));
    for (const ColumnDef &column : database.tableDef(table)->columns) rows.AddField(column.name, column.type, column.size);
    rows.Open();
    while (rows.FindKey({key})) rows.Delete();
}

}  // namespace

int RemoveLeftoverPlaceholders(TDatabase &database) {
    TTable employees(&database);
    employees.SetTableName(kEmployeeTable);
    employees.SetIndexName(QStringLiteral("Key"));
    // Typed and sized as the schema has them, as the detail rows below are.
    const TableDef &def = *database.tableDef(kEmployeeTable);
    const auto field = [&](const QString &name) {
        const ColumnDef &column = *def.column(name);
        return employees.AddField(column.name, column.type, column.size);
    };
    TField *key = field(QStringLiteral("EmpKey"));
    TField *first = field(QStringLiteral("EmpFirstName"));
    TField *last = field(QStringLiteral("EmpLastName"));
    TField *status = field(QStringLiteral("EmpStatus"));
    employees.OnFilterRecord = [&](TTable &, bool &accept) {
        accept = first->AsString() == kPlaceholderFirstName && last->AsString() == kPlaceholderLastName &&
                 status->AsString() == status::kNew;
    };
    employees.Open();
    employees.SetFiltered(true);
    std::vector<int> leftovers;
    for (employees.First(); !employees.Eof(); employees.Next()) leftovers.push_back(key->AsInteger());
    int removed = 0;
    for (const int leftover : leftovers) {
        if (!employees.FindKey({leftover})) continue;
        database.StartTransaction();
        try {
            // The row first: its lock tells whether another client holds it.
            employees.Delete();
            deleteRowsOf(database, kPhoneTable, leftover);
            deleteRowsOf(database, kEmpGroupTable, leftover);
            database.Commit();
            ++removed;
        } catch (const RecordLockedError &) {
            // Held elsewhere: kept whole. The rows are read again, those the rollback put back among them.
            UndoStep([&] { database.Rollback(); });
            employees.Refresh();
        } catch (...) {
            UndoStep([&] { database.Rollback(); });
            throw;
        }
    }
    return removed;
}
