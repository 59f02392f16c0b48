#include "SeedOffice.h"

#include "db/Table.h"

using zt::db::FieldType;
using zt::db::TTable;

namespace {
void insertRow(TTable &table, const std::vector<std::pair<QString, QVariant>> &values) {
    table.Append();
    for (const auto &[name, value] : values) table.FieldByName(name)->SetValue(value);
    table.Post();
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

    const zt::datetime::TDateTime noReturn = zt::datetime::EncodeDate(1969, 9, 14);
    for (int i = 0; i < int(employees.size()); ++i) {
        const SeedEmployee &e = employees[i];
        const int key = i + 1;
        insertRow(emp, {{"EmpKey", key}, {"EmpFirstName", e.first}, {"EmpLastName", e.last}, {"EmpStatus", e.status},
                        {"EmpRemark", e.remark}, {"EmpEMail", e.first.toLower() + "@office.example"},
                        {"EmpLunchDuration", 30}, {"EmpBreakDuration", 15}, {"EmpIdleTime", 10},
                        {"EmpLastUpdatedBy", key}, {"EmpWorkDaysMask", workDaysMask},
                        {"EmpCanChangeStatus", e.privileged}, {"EmpMarkIdle", false}, {"EmpShowTime", true},
                        {"EmpReturn", e.status == "Lunch" || e.status == "Out" ? stamp + 1.0 / 24 : noReturn},
                        {"EmpLastUpdatedDate", stamp}, {"EmpArrivalTime", zt::datetime::EncodeTime(8, 30)}});
        for (const QString &g : e.groups)
            insertRow(membership, {{"EmpKey", key}, {"GroupKey", int(groups.indexOf(g)) + 1}});
        if (!e.officePhone.isEmpty())
            insertRow(phone, {{"PhoneEmpKey", key}, {"PhoneType", "Office"}, {"PhoneNum", e.officePhone}});
    }

    master.Edit();
    master.FieldByName("EmpNext")->SetAsInteger(int(employees.size()) + 1);
    master.FieldByName("GrpNext")->SetAsInteger(int(groups.size()) + 1);
    master.Post();
}

QStringList ThreeGroups() { return {"Development", "Sales", "Support"}; }

std::vector<SeedEmployee> TwentyEmployees() {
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
    std::vector<SeedEmployee> employees;
    int i = 0;
    for (const auto &r : rows) {
        SeedEmployee e{r[0], r[1], r[2], r[3], {r[4]}, QStringLiteral("2%1").arg(i + 101), false};
        if (i == 6) e.groups << "Sales";
        employees.push_back(e);
        ++i;
    }
    return employees;
}
