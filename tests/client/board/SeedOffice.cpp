/*
 * Fills an office database through the table layer: SeedOffice opens the master, group, employee,
 * empgroup and phone tables with only the fields it writes, appends a row per group and per
 * employee, with memberships and office phones, and then raises the master record's key counters
 * past the keys it used. Keys are list positions plus one, so an employee's group names are looked
 * up in the same list the groups were added from. OfficeEmployees builds the people from a fixed
 * table of twenty rows and repeats it, with numbered last names, when more are asked for.
 */
#include "SeedOffice.h"

#include "db/Table.h"
#include "status/StatusRules.h"

#include <iterator>

using zt::db::FieldType;
using zt::db::TTable;

namespace {
// Append, set each field, then Post, in that order: the values go into the newly appended record
// and are stored by Post.
void insertRow(TTable &table, const std::vector<std::pair<QString, QVariant>> &values) {
    table.Append();
    for (const auto &[name, value] : values) table.FieldByName(name)->SetValue(value);
    table.Post();
}
// One address per person, also when a large office repeats first names.
QString emailOf(const SeedEmployee &e) {
    return (e.first + QLatin1Char('.') + e.last).toLower().remove(QLatin1Char(' ')) + QStringLiteral("@office.example");
}
}  // namespace

void SeedOffice(zt::db::TDatabase &database, const QStringList &groups, const std::vector<SeedEmployee> &employees,
                zt::datetime::TDateTime stamp) {
    TTable master(&database);
    master.SetTableName("master");
    master.AddField("EmpNext", FieldType::Integer);
    master.AddField("GrpNext", FieldType::Integer);
    master.AddField("WorkDaysMask", FieldType::Integer);
    master.Open();
    // The employees work the office's week, as a new employee's defaults would have it.
    const int workDaysMask = master.FieldByName("WorkDaysMask")->AsInteger();

    TTable group(&database);
    group.SetTableName("group");
    group.AddField("GroupName", FieldType::String, 23);
    group.AddField("GroupKey", FieldType::Integer);
    group.Open();
    // Keys follow the list order, so ThreeGroups gives Development 1, Sales 2 and Support 3.
    for (int i = 0; i < groups.size(); ++i) insertRow(group, {{"GroupName", groups[i]}, {"GroupKey", i + 1}});

    TTable emp(&database);
    emp.SetTableName("employee");
    for (const char *name : {"EmpFirstName", "EmpLastName", "EmpStatus", "EmpRemark", "EmpEMail"})
        emp.AddField(name, FieldType::String, 79);
    for (const char *name : {"EmpKey", "EmpLunchDuration", "EmpBreakDuration", "EmpIdleTime", "EmpLastUpdatedBy",
                             "EmpWorkDaysMask"})
        emp.AddField(name, FieldType::Integer);
    for (const char *name : {"EmpCanChangeStatus", "EmpMarkIdle", "EmpShowTime"}) emp.AddField(name, FieldType::Boolean);
    for (const char *name : {"EmpReturn", "EmpLastUpdatedDate", "EmpArrivalTime"}) emp.AddField(name, FieldType::DateTime);
    emp.Open();
    TTable membership(&database);
    membership.SetTableName("empgroup");
    membership.AddField("EmpKey", FieldType::Integer);
    membership.AddField("GroupKey", FieldType::Integer);
    membership.Open();
    TTable phone(&database);
    phone.SetTableName("phone");
    phone.AddField("PhoneEmpKey", FieldType::Integer);
    phone.AddField("PhoneType", FieldType::String, 7);
    phone.AddField("PhoneNum", FieldType::String, 19);
    phone.Open();

    // The return times the client's status rules give at the stamp, for an office without holidays. In
    // and Out take theirs from the Return dialog: Out an hour on, In its No Return.
    const zt::datetime::TDateTime arrival = zt::datetime::EncodeTime(8, 30);
    // The same lunch and break minutes are also stored in each employee row, so the stored
    // durations match the return times computed from them.
    ReturnTimeInputs rules;
    rules.now = stamp;
    rules.lunchMinutes = 30;
    rules.breakMinutes = 15;
    rules.arrivalTime = arrival;
    // The holiday test always answers false, so the next work day depends only on the date of the
    // stamp.
    rules.nextWorkDay = [stamp] { return NextWorkDay(zt::datetime::DateOf(stamp), [](zt::datetime::TDateTime) { return false; }); };
    const auto returnOf = [&](const QString &status) {
        // For example, a stamp of 16:14:20 plus one hour is 17:14:20, which rounds up to 17:15.
        if (status == status::kOut) return RoundUpToFiveMinutes(stamp + 1.0 / 24);
        if (status == status::kIn) return zt::datetime::kNoReturnDate;
        return ReturnTimeForStatus(status, rules);
    };
    for (int i = 0; i < int(employees.size()); ++i) {
        const SeedEmployee &e = employees[i];
        const int key = i + 1;
        // Each employee is recorded as last updated by itself, through its own key.
        insertRow(emp, {{"EmpKey", key}, {"EmpFirstName", e.first}, {"EmpLastName", e.last}, {"EmpStatus", e.status},
                        {"EmpRemark", e.remark}, {"EmpEMail", emailOf(e)},
                        {"EmpLunchDuration", rules.lunchMinutes}, {"EmpBreakDuration", rules.breakMinutes},
                        {"EmpIdleTime", 10},
                        {"EmpLastUpdatedBy", key}, {"EmpWorkDaysMask", workDaysMask},
                        {"EmpCanChangeStatus", e.privileged}, {"EmpMarkIdle", false}, {"EmpShowTime", true},
                        {"EmpReturn", returnOf(e.status)}, {"EmpLastUpdatedDate", stamp}, {"EmpArrivalTime", arrival}});
        for (const QString &g : e.groups)
            insertRow(membership, {{"EmpKey", key}, {"GroupKey", int(groups.indexOf(g)) + 1}});
        // An employee without an office phone gets no phone row.
        if (!e.officePhone.isEmpty())
            insertRow(phone, {{"PhoneEmpKey", key}, {"PhoneType", "Office"}, {"PhoneNum", e.officePhone}});
    }

    // The master record is edited only after all rows are in. For twenty employees in three
    // groups, EmpNext becomes 21 and GrpNext becomes 4.
    master.Edit();
    master.FieldByName("EmpNext")->SetAsInteger(int(employees.size()) + 1);
    master.FieldByName("GrpNext")->SetAsInteger(int(groups.size()) + 1);
    master.Post();
}

QStringList ThreeGroups() { return {"Development", "Sales", "Support"}; }

std::vector<SeedEmployee> TwentyEmployees() { return OfficeEmployees(20); }

std::vector<SeedEmployee> OfficeEmployees(int count) {
    const char *rows[][5] = {
        {"Anna", "Berg", "In", "", "Development"},           {"Bruno", "Costa", "Lunch", "Back soon", "Development"},
        {"Clara", "Dietz", "Desk", "", "Development"},       {"David", "Eriksen", "Out", "Customer visit", "Sales"},
        {"Eva", "Fischer", "Home", "", "Sales"},             {"Felix", "Graf", "Break", "", "Support"},
        {"Greta", "Hansen", "In", "Phone duty", "Support"},  {"Hugo", "Ibsen", "Desk", "", "Development"},
        {"Ida", "Jensen", "Out", "Trade fair", "Sales"},     {"Jonas", "Keller", "In", "", "Support"},
        {"Katrin", "Lang", "Lunch", "", "Sales"},            {"Lukas", "Meyer", "Desk", "", "Development"},
        {"Mia", "Nowak", "Home", "Sick", "Support"},         {"Noah", "Olsen", "In", "", "Development"},
        {"Olga", "Petrov", "Break", "", "Sales"},            {"Paul", "Quast", "Desk", "Release build", "Development"},
        {"Rosa", "Schmidt", "In", "", "Support"},            {"Simon", "Thiel", "Out", "Dentist", "Sales"},
        {"Tina", "Urban", "Desk", "", "Support"},            {"Uwe", "Vogel", "In", "", "Development"},
    };
    // Twenty rows, the size of the table above.
    constexpr int kRows = int(std::size(rows));
    std::vector<SeedEmployee> employees;
    for (int i = 0; i < count; ++i) {
        const auto &r = rows[i % kRows];
        // Past the twenty, the same people again with a numbered last name ("Berg 2"), so every name differs.
        const QString last = i < kRows ? QString(r[1]) : QStringLiteral("%1 %2").arg(r[1]).arg(i / kRows + 1);
        // The phone is "2" followed by i + 101: "2101" for the first person and "2145" for i = 44.
        // From i = 899 on it has five digits.
        SeedEmployee e{r[0], last, r[2], r[3], {r[4]}, QStringLiteral("2%1").arg(i + 101), false};
        // The seventh row of each round (Greta Hansen and her numbered copies) belongs to Sales as
        // well as to Support.
        if (i % kRows == 6) e.groups << "Sales";
        employees.push_back(e);
    }
    return employees;
}
