#pragma once
// The office database as the client sees it: the six tables with their columns, sizes and indexes, and
// the first master record of a new office. CreateClientTables makes whatever is missing, on either backend.

#include "db/Database.h"
#include "db/FieldType.h"

#include <QString>
#include <QVariantMap>
#include <vector>

inline const QString kEmployeeTable = QStringLiteral("employee");
inline const QString kEmpGroupTable = QStringLiteral("empgroup");
inline const QString kGroupTable = QStringLiteral("group");
inline const QString kPhoneTable = QStringLiteral("phone");
inline const QString kHolidayTable = QStringLiteral("holiday");
inline const QString kMasterTable = QStringLiteral("master");

// The employee table's indexes that sort the board by first and by last name.
inline const QString kEmpIndexFirstName = QStringLiteral("FirstName");
inline const QString kEmpIndexLastName = QStringLiteral("LastName");

// On the office's PostgreSQL server: the group role of the workstations' logins, which ztserver makes on
// its first start and which may use every table, whichever login created it.
inline const QString kTableUsersRole = QStringLiteral("zentary_users");

// The six tables, in the order they are created.
const std::vector<zt::db::TableDef> &ClientTableDefs();
// The master record of a new office: EmpNext and GrpNext 1, the new-employee defaults.
QVariantMap NewOfficeMasterRecord();
// The master record that stands in for one deleted by hand: a new office's, its counters past every key
// in use.
QVariantMap RecreatedMasterRecord(zt::db::TDatabase &database);
// Creates the missing tables (the master table with its first record), each usable by kTableUsersRole,
// brings the indexes of existing ones up to date (DatabaseError, with nothing changed, where stored rows
// hold a unique key twice), puts back a master record that is missing, and tells the database all six.
void CreateClientTables(zt::db::TDatabase &database);
// The key to hand out from a counter of the master record: the counter, or the key after the highest in
// use in the table's key column when the counter is not past it (a counter set back by hand), and at
// least 1. Throws when no key is left.
int FreeKey(zt::db::TDatabase &database, int counter, const QString &table, const QString &keyColumn);
