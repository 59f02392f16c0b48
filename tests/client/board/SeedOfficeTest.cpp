// The demo office that the board tests and the seeder program make, on both backends.
#include "SeedOffice.h"

#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"

#include "db/Table.h"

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

}  // namespace
