#pragma once
// Fills an office database through the database layer: employees, groups, memberships and phones.

#include "datetime/DateTime.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

struct SeedEmployee {
    QString first, last, status;
    QString remark;
    QStringList groups;
    QString officePhone;
    bool privileged = false;
};

// Adds the groups (in the given order, keys from 1) and the employees (keys from 1, working the office's
// week of the master record, each with the return time the status rules give at the stamp), and raises
// the master record's key counters past them.
void SeedOffice(zt::db::TDatabase &database, const QStringList &groups, const std::vector<SeedEmployee> &employees,
                zt::datetime::TDateTime stamp);

// Twenty employees in three groups, as a small office has them.
std::vector<SeedEmployee> TwentyEmployees();
// The twenty first, then as many more of the same kinds as count asks for, each name different.
std::vector<SeedEmployee> OfficeEmployees(int count);
QStringList ThreeGroups();
