// The demo office that the board tests and the seeder program make, on both backends.
#include "SeedOffice.h"

#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"

#include "db/Table.h"

#include <map>
#include <set>

using zt::db::FieldType;
using zt::db::TTable;

namespace {

template <typename BackendT>
class SeedOfficeTest : public zt::testing::BackendTest<BackendT> {};
TYPED_TEST_SUITE(SeedOfficeTest, zt::testing::BothBackends, zt::testing::BackendName);

// The employees work the office's week, whatever the office has set (here Fridays off as well).
TYPED_TEST(SeedOfficeTest, EmployeesTakeTheOfficesWorkWeek) {
    auto db = this->connect();
    CreateClientTables(*db);
    const int fridaysOffToo = (1 << 0) | (1 << 5) | (1 << 6);
    {
        TTable master(db.get());
        master.SetTableName("master");
        master.AddField("WorkDaysMask", FieldType::Integer);
        master.Open();
        master.Edit();
        master.FieldByName("WorkDaysMask")->SetAsInteger(fridaysOffToo);
        master.Post();
    }
    SeedOffice(*db, ThreeGroups(), TwentyEmployees(), zt::datetime::EncodeDate(2026, 12, 15));

    TTable emp(db.get());
    emp.SetTableName("employee");
    emp.AddField("EmpWorkDaysMask", FieldType::Integer);
    emp.Open();
    EXPECT_EQ(emp.RecordCount(), 20);
    std::set<int> masks;
    for (emp.First(); !emp.Eof(); emp.Next()) masks.insert(emp.FieldByName("EmpWorkDaysMask")->AsInteger());
    EXPECT_EQ(masks, std::set<int>{fridaysOffToo});
}

// A large office: the twenty, then the same people numbered, every name different and whole in its field.
TYPED_TEST(SeedOfficeTest, ALargeOfficeHasAsManyEmployeesWithDifferentNames) {
    auto db = this->connect();
    CreateClientTables(*db);
    const std::vector<SeedEmployee> employees = OfficeEmployees(45);
    ASSERT_EQ(employees.size(), 45u);
    const std::vector<SeedEmployee> twenty = TwentyEmployees();
    for (size_t i = 0; i < twenty.size(); ++i) EXPECT_EQ(employees[i].last, twenty[i].last) << i;
    EXPECT_EQ(employees[20].first, twenty[0].first);
    EXPECT_EQ(employees[44].last, twenty[4].last + " 3");
    SeedOffice(*db, ThreeGroups(), employees, zt::datetime::EncodeDate(2026, 12, 15));

    TTable emp(db.get());
    emp.SetTableName("employee");
    emp.SetIndexName("Key");
    emp.AddField("EmpKey", FieldType::Integer);
    for (const char *name : {"EmpFirstName", "EmpLastName", "EmpEMail"}) emp.AddField(name, FieldType::String, 79);
    emp.Open();
    ASSERT_EQ(emp.RecordCount(), 45);
    std::set<QString> names, addresses;
    int i = 0;
    for (emp.First(); !emp.Eof(); emp.Next(), ++i) {
        const QString first = emp.FieldByName("EmpFirstName")->AsString();
        const QString last = emp.FieldByName("EmpLastName")->AsString();
        EXPECT_EQ(first + " " + last, employees[i].first + " " + employees[i].last) << "stored whole, row " << i;
        names.insert(first + " " + last);
        addresses.insert(emp.FieldByName("EmpEMail")->AsString());
    }
    EXPECT_EQ(names.size(), 45u);
    EXPECT_EQ(addresses.size(), 45u);
}

// Each row is what the client's own status change would have stored at the stamp: Lunch and Break back
// after their durations and Out an hour on, each on a five-minute mark; Home at the arrival time of the next
// work day; Desk and In with no return time.
TYPED_TEST(SeedOfficeTest, ReturnTimesAreTheStatusRulesAtTheStamp) {
    using zt::datetime::EncodeDate;
    using zt::datetime::EncodeTime;
    auto db = this->connect();
    CreateClientTables(*db);
    const zt::datetime::TDateTime friday = EncodeDate(2026, 12, 18);
    SeedOffice(*db, ThreeGroups(), TwentyEmployees(), friday + EncodeTime(16, 14, 20));

    const std::map<QString, zt::datetime::TDateTime> expected = {
        {"Lunch", friday + EncodeTime(16, 45)}, {"Break", friday + EncodeTime(16, 30)},
        {"Out", friday + EncodeTime(17, 15)},   {"Home", EncodeDate(2026, 12, 21) + EncodeTime(8, 30)},
        {"Desk", zt::datetime::kNoReturnDate},  {"In", zt::datetime::kNoReturnDate},
    };
    TTable emp(db.get());
    emp.SetTableName("employee");
    emp.AddField("EmpStatus", FieldType::String, 7);
    emp.AddField("EmpReturn", FieldType::DateTime);
    emp.Open();
    std::set<QString> seen;
    for (emp.First(); !emp.Eof(); emp.Next()) {
        const QString status = emp.FieldByName("EmpStatus")->AsString();
        SCOPED_TRACE(status.toStdString());
        ASSERT_TRUE(expected.count(status));
        EXPECT_NEAR(emp.FieldByName("EmpReturn")->AsDateTime(), expected.at(status), 0.5 / 86400000) << "to the millisecond";
        seen.insert(status);
    }
    EXPECT_EQ(seen.size(), expected.size()) << "every status of the table is in the office";
}

}  // namespace
