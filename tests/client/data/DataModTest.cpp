/*
 * Tests the office data module against both SQLite and PostgreSQL: what construction reads, the
 * board's calculated columns and filters, what a refresh reads and shows, the defaults of new
 * rows, the master record's lock, status defaults, holidays and the hooks that reach the open
 * windows. Each test seeds rows before openDataMod, then drives the module through its tables and
 * fields. Another client is played by secondConnection or by raw SQL in runRaw, and the clock
 * stays at kNow unless a test sets it.
 */
#include "DataModFixture.h"
#include "status/ReturnTime.h"

#include "data/DatabaseSchema.h"
#include "settings/AppSettings.h"
#include "status/BoardTexts.h"
#include "status/StatusRules.h"

#include "db/DataLink.h"
#include "db/Table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <ctime>

using namespace zt::db;
using namespace zt::datetime;

namespace zt::testing {
namespace {

const TDateTime kFriday = EncodeDate(2026, 12, 11);
// Equal to the clock that SetUp fixes, so the return times and stamps that tests expect are worked
// out from this value.
const TDateTime kNow = kFriday + EncodeTime(12, 3, 40);

// Reads the rows the board shows, which can be fewer than RecordCount once a view or group filter
// applies, by index through TextAt, without moving the cursor.
QStringList boardNames(TDataMod &dm) {
    QStringList names;
    for (int i = 0; i < dm.TableEmp->ShownRecordCount(); ++i) names << dm.TableEmp->TextAt(i, *dm.TableEmpCalcName);
    return names;
}

// Moves TableEmp's cursor, and on success leaves it on the row, so the field reads that follow
// belong to that employee; otherwise the cursor ends at Eof.
bool findEmployee(TDataMod &dm, int key) {
    for (dm.TableEmp->First(); !dm.TableEmp->Eof(); dm.TableEmp->Next()) {
        if (dm.TableEmpEmpKey->AsInteger() == key) return true;
    }
    return false;
}

using DataModule = DataModTest;

// Settings written before the module opens are read during construction. The saved "Last First"
// picks the LastName index, so the name shows as "Lee, Ann", and the saved widths apply. Columns
// with no saved width keep their defaults (Status 4, Office 5, Return 18). The hidden Last Name
// keeps 15 despite its saved 3.
TEST_P(DataModule, OpensTheTenTablesWithTheSavedBoardSettings) {
    WriteAppString("Main\\Sort Order", "Last First");
    WriteAppInteger("Employee\\Name", 25);
    WriteAppInteger("Employee\\Remark", 0);
    WriteAppInteger("Employee\\Last Name", 3);  // a hidden field reads no width
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "Home", kFriday, 1)});

    TDataMod &dm = openDataMod();
    EXPECT_EQ(opened_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(dm.TablesOpened(), TDataMod::kTableCount);
    EXPECT_EQ(::DataMod, &dm);
    // Nothing has set a user yet, and FReady stays false until start-up is complete, which the
    // hook test below relies on.
    EXPECT_EQ(dm.FUserKey, -1);
    EXPECT_EQ(dm.FStatusFilter, "All");
    EXPECT_EQ(dm.FGroupFilter, 0);
    EXPECT_EQ(dm.FNoReturnDate, kNoReturnDate);
    EXPECT_FALSE(dm.FReady);

    EXPECT_EQ(dm.TableEmp->IndexName(), "LastName");
    EXPECT_EQ(boardNames(dm), QStringList{"Lee, Ann"});
    struct Width {
        TField *field;
        int expected;
    } widths[] = {{dm.TableEmpCalcName, 25}, {dm.TableEmpCalcStatus, 4}, {dm.TableEmpCalcOffice, 5},
                  {dm.TableEmpCalcReturn, 18}, {dm.TableEmpEmpRemark, 0}};
    for (const Width &w : widths) EXPECT_EQ(w.field->DisplayWidth(), w.expected) << w.field->FieldName().toStdString();
    EXPECT_EQ(dm.TableEmpEmpLastName->DisplayWidth(), 15);

    QStringList columns;
    for (int i = 0; i < dm.TableEmp->FieldCount(); ++i) {
        if (dm.TableEmp->Fields(i)->Visible()) columns << dm.TableEmp->Fields(i)->DisplayLabel();
    }
    // Only these five fields are visible, and this is their order among the table's fields.
    EXPECT_EQ(columns, (QStringList{"Name", "Status", "Office", "Return", "Remark"}));
}

TEST_P(DataModule, NegativeSavedColumnWidthsAreAppliedAsRead) {
    WriteAppInteger("Employee\\Office", -4);
    WriteAppInteger("Employee\\Return", -1);
    TDataMod &dm = openDataMod();
    // Saved widths are not clamped: a negative value reaches the field unchanged.
    EXPECT_EQ(dm.TableEmpCalcOffice->DisplayWidth(), -4);
    EXPECT_EQ(dm.TableEmpCalcReturn->DisplayWidth(), -1);
}

// Runs statements on a connection of their own, as another program would.
void runRaw(const ConnectionParams &params, const QStringList &statements) {
    {
        // Qt keeps the connection under the name "raw". The inner block ends the QSqlDatabase
        // object before removeDatabase, because Qt only removes a connection cleanly once no
        // handle to it is still alive.
        QSqlDatabase raw = QSqlDatabase::addDatabase(params.backend == Backend::Sqlite ? "QSQLITE" : "QPSQL", "raw");
        raw.setDatabaseName(params.backend == Backend::Sqlite ? params.sqlitePath : params.databaseName);
        raw.setHostName(params.host);
        raw.setPort(params.port);
        ASSERT_TRUE(raw.open());
        for (const QString &statement : statements) EXPECT_TRUE(QSqlQuery(raw).exec(statement)) << statement.toStdString();
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
}

TEST_P(DataModule, ATableThatCannotOpenFailsTheConstruction) {
    // Dropping the holiday table makes its open throw. opened_ stops at 4, which shows that the
    // holiday table is the fifth one construction opens and that the tables after it are never
    // tried. The global DataMod is left null.
    runRaw(params_, {"DROP TABLE \"holiday\""});
    EXPECT_THROW(openDataMod(), DatabaseError);
    EXPECT_EQ(opened_, (std::vector<int>{1, 2, 3, 4})) << "the tables before it opened";
    EXPECT_EQ(::DataMod, nullptr);
}

// A date-time that another program stored outside what the client holds (PostgreSQL's infinities, a year
// past 9999, text that is no date) reads as the no-return date: the client starts and the rows show.
TEST_P(DataModule, ADateTimeTheClientCannotHoldReadsAsTheNoReturnDate) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "Out", kFriday, 1, {{"EmpReturn", kNow}}),
                                employee(2, "Bob", "Hall", "Home", kFriday, 2, {{"EmpReturn", kNow}}),
                                employee(3, "Cy", "Ray", "Home", kFriday, 3, {{"EmpReturn", kNow}})});
    const bool pg = GetParam() == Backend::Postgres;
    // Key k gets unheld[k - 1], written raw into both date-time columns. Each backend gets values
    // its own column type accepts but the client cannot hold.
    const QStringList unheld = pg ? QStringList{"'infinity'", "'-infinity'", "'200000-01-01'"}
                                  : QStringList{"'300000-01-01'", "'not a date'", "12345"};
    for (int key = 1; key <= 3; ++key)
        runRaw(params_, {QStringLiteral("UPDATE \"employee\" SET \"EmpReturn\" = %1, \"EmpLastUpdatedDate\" = %1 "
                                        "WHERE \"EmpKey\" = %2").arg(unheld[key - 1]).arg(key)});

    TDataMod &dm = openDataMod();
    // All three rows still show, in first-name order, because no sort order was saved.
    EXPECT_EQ(boardNames(dm), (QStringList{"Ann Lee", "Bob Hall", "Cy Ray"}));
    for (int key = 1; key <= 3; ++key) {
        ASSERT_TRUE(findEmployee(dm, key));
        EXPECT_EQ(dm.TableEmpEmpReturn->AsDateTime(), kNoReturnDate) << unheld[key - 1].toStdString();
        EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), "None") << unheld[key - 1].toStdString();
        EXPECT_EQ(dm.TableEmpEmpLastUpdatedDate->AsDateTime(), kNoReturnDate) << unheld[key - 1].toStdString();
    }
}

TEST_P(DataModule, SortOrderTextPicksTheIndex) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "Home", kFriday, 1)});
    TDataMod &dm = openDataMod();
    // With no saved setting the board starts on the FirstName index, and SortOrder reports exactly
    // "First Last".
    EXPECT_EQ(dm.TableEmp->IndexName(), "FirstName");
    EXPECT_EQ(dm.SortOrder(), "First Last");
    EXPECT_EQ(boardNames(dm), QStringList{"Ann Lee"});
    // Only the exact text "First Last" picks first names. An empty text, lower case or a trailing
    // space all fall to the LastName index, and the text is normalised to "Last, First". The order
    // is set back to first names before each case, so each case really changes the order.
    for (const char *order : {"Last, First", "", "first last", "First Last "}) {
        dm.SetSortOrder("First Last");
        dm.SetSortOrder(order);
        EXPECT_EQ(dm.TableEmp->IndexName(), "LastName") << order;
        EXPECT_EQ(dm.SortOrder(), "Last, First") << order;
        EXPECT_EQ(boardNames(dm), QStringList{"Lee, Ann"}) << order;
    }
}

TEST_P(DataModule, CalculatedColumnsOfTheBoard) {
    insertRows(kEmployeeTable,
               {
                   // First in name order and changed by Bob: his name shows from the first fetch on.
                   employee(1, "Ann", "Lee", "In", kFriday - 1 + EncodeTime(17, 0), 2,
                            {{"EmpReturn", kFriday + EncodeTime(14, 5)}}),
                   employee(2, "Bob", "Ray", "Home", kFriday - 7, 0),
                   employee(3, "Cy", "Orr", "Lunch", kFriday + EncodeTime(11, 2), 3,
                            {{"EmpReturn", kNoReturnDate + 1.0 / 86400}}),
                   employee(4, "Di", "Fox", "Desk", kFriday, 99, {{"EmpShowTime", false}}),
                   employee(5, "DDD", "WWW", "New", kFriday, -1),
               });
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 1}, {"PhoneType", "Mobile"}, {"PhoneNum", "555-1"}},
                             {{"PhoneEmpKey", 1}, {"PhoneType", "Office"}, {"PhoneNum", "101"}},
                             {{"PhoneEmpKey", 2}, {"PhoneType", "Home"}, {"PhoneNum", "555-2"}}});
    TDataMod &dm = openDataMod();

    struct Row {
        int key;
        const char *name, *status, *office, *returnText, *lastChanged;
    } rows[] = {
        {1, "Ann Lee", "Old", "101", "FRI DEC11 2:05 PM", "THU DEC10 5:00 PM; Bob Ray"},
        {2, "Bob Ray", "Home", "", "None", "FRI DEC04 '26; Administrator"},
        {3, "Cy Orr", "Lunch", "", "SUN SEP14 12:00 AM", "FRI DEC11 11:02 AM; Cy Orr"},
        {4, "Di Fox", "Desk", "", "None", "FRI DEC11 '26; Unknown"},
        {5, "", "New", "", "None", "FRI DEC11 '26; Unknown"},
    };
    for (const Row &r : rows) {
        ASSERT_TRUE(findEmployee(dm, r.key)) << r.key;
        EXPECT_EQ(dm.TableEmpCalcName->AsString(), r.name) << r.key;
        EXPECT_EQ(dm.TableEmpCalcStatus->AsString(), r.status) << r.key;
        EXPECT_EQ(dm.TableEmpCalcOffice->AsString(), r.office) << r.key;
        EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), r.returnText) << r.key;
        EXPECT_EQ(dm.TableEmpLastChanged->AsString(), r.lastChanged) << r.key;
    }

    // Another client's changes show at the next refresh: a new Office phone.
    auto other = secondConnection();
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 4}, {"PhoneType", "Office"}, {"PhoneNum", "404"}}}, other.get());
    // The phone came through the other connection, so only a refresh makes it show.
    dm.TableEmp->Refresh();
    ASSERT_TRUE(findEmployee(dm, 4));
    EXPECT_EQ(dm.TableEmpCalcOffice->AsString(), "404");
}

TEST_P(DataModule, BoardFilterByViewAndGroup) {
    const TDateTime yesterday = kFriday - 1 + EncodeTime(9, 0);
    insertRows(kEmployeeTable, {
                                   employee(1, "In", "Today", "In", kFriday, 1),
                                   employee(2, "In", "Yesterday", "In", yesterday, 2),
                                   employee(3, "Desk", "Today", "Desk", kFriday + EncodeTime(8, 0), 3),
                                   employee(4, "Home", "Old", "Home", kFriday - 7, 4),
                                   employee(5, "Lunch", "Today", "Lunch", kFriday, 5),
                                   employee(6, "Idle", "Today", "Idle", kFriday, 6),
                                   employee(7, "Out", "Today", "Out", kFriday, 7),
                                   employee(8, "DDD", "WWW", "New", kFriday, 8),
                               });
    insertRows(kGroupTable, {{{"GroupKey", 1}, {"GroupName", "Sales"}}, {{"GroupKey", 2}, {"GroupName", "Desk"}}});
    insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 1}},
                                {{"EmpKey", 2}, {"GroupKey", 1}},
                                {{"EmpKey", 4}, {"GroupKey", 1}},
                                {{"EmpKey", 3}, {"GroupKey", 2}}});
    TDataMod &dm = openDataMod();

    struct Case {
        const char *view;
        int group;
        QStringList shown;
    } cases[] = {
        {"All", 0, {"", "Desk Today", "Home Old", "Idle Today", "In Today", "In Yesterday", "Lunch Today", "Out Today"}},
        {"Here", 0, {"Desk Today", "In Today"}},
        {"Not Here", 0, {"Home Old", "Lunch Today", "Out Today"}},
        {"All", 1, {"Home Old", "In Today", "In Yesterday"}},
        {"Here", 1, {"In Today"}},
        {"Not Here", 1, {"Home Old"}},
        {"Here", 2, {"Desk Today"}},
        {"All", 3, {}},
    };
    for (const Case &c : cases) {
        dm.FStatusFilter = c.view;
        dm.FGroupFilter = c.group;
        dm.TableEmp->Refresh();
        EXPECT_EQ(boardNames(dm), c.shown) << c.view << " " << c.group;
        // The record count is the table's, not the view's.
        EXPECT_EQ(dm.TableEmp->RecordCount(), 8);
    }
}

// Every calculated text of the rows the board shows, one line a row.
QStringList boardTexts(TDataMod &dm) {
    QStringList texts;
    for (int i = 0; i < dm.TableEmp->ShownRecordCount(); ++i) {
        QStringList row;
        for (TField *f : {dm.TableEmpCalcName, dm.TableEmpCalcStatus, dm.TableEmpCalcOffice, dm.TableEmpCalcReturn,
                          dm.TableEmpLastChanged})
            row << dm.TableEmp->TextAt(i, *f);
        texts << row.join(" | ");
    }
    return texts;
}

// Another client's change of one stored value, in the row whose key columns hold the key.
void changeStored(TDatabase &db, const QString &table, const QStringList &keyColumns, const QVariantList &key,
                  const QString &column, const QVariant &value) {
    TTable t(&db);
    t.SetTableName(table);
    // The lookup index is the key columns joined with ';', and FindKey takes the values in that
    // same order. Only the key columns and the changed column are added as fields.
    t.SetIndexFieldNames(keyColumns.join(';'));
    for (const QString &name : keyColumns + QStringList{column}) {
        const ColumnDef *c = db.tableDef(table)->column(name);
        // A failed assertion returns from this helper only, which is why the test below checks
        // HasFatalFailure after each change.
        ASSERT_NE(c, nullptr) << name.toStdString();
        t.AddField(c->name, c->type, c->size);
    }
    t.Open();
    ASSERT_TRUE(t.FindKey(key)) << table.toStdString();
    t.Edit();
    t.FieldByName(column)->SetValue(value);
    t.Post();
}

// The minute's refresh with nothing changed at the server reads no row, yet every calculated text is what
// a whole calculation gives: the status turns "Old" at midnight (and leaves the Here view), and changes of
// the rows the texts look up (a phone, the updater's name) show at the next refresh.
TEST_P(DataModule, TheTickKeepsEveryCalculatedTextAsAWholeCalculationGivesIt) {
    // Bob is stamped Saturday, the day after the fixed clock, so at midnight his Desk stays
    // current while Ann and Di turn Old.
    const TDateTime saturday = kFriday + 1;
    insertRows(kEmployeeTable, {
                                   employee(1, "Ann", "Lee", "In", kFriday + EncodeTime(9, 0), 2,
                                            {{"EmpReturn", kFriday + EncodeTime(14, 5)}}),
                                   employee(2, "Bob", "Ray", "Desk", saturday, 2),
                                   employee(3, "Cy", "Orr", "Home", kFriday - 1, 0),
                                   employee(4, "Di", "Fox", "Lunch", kFriday + EncodeTime(11, 0), 4,
                                            {{"EmpReturn", kFriday + EncodeTime(11, 30)}}),
                               });
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 1}, {"PhoneType", "Office"}, {"PhoneNum", "101"}},
                             {{"PhoneEmpKey", 4}, {"PhoneType", "Office"}, {"PhoneNum", "404"}}});
    TDataMod &dm = openDataMod();
    auto other = secondConnection();

    // What a board that calculates every row whole shows now, in the same view and order.
    auto wholeCalculation = [&] {
        // A second module on the other connection with keep-current-calc switched off computes
        // every row from scratch. It gets the same order and view, so its lines can be compared
        // whole with the board's.
        TDataMod whole(other.get());
        whole.TableEmp->SetKeepCurrentCalcFields(false);
        whole.SetSortOrder(dm.SortOrder());
        whole.FStatusFilter = dm.FStatusFilter;
        whole.TableEmp->Refresh();
        return boardTexts(whole);
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        TDateTime now;
        QString view;
        bool readsRows;
        QStringList shows;  // lines among the board's
    };
    const std::vector<Step> steps = {
        {"a minute later", [] {}, kNow + EncodeTime(0, 1), kViewAll, false,
         {"Ann Lee | In | 101 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Bob Ray",
          "Di Fox | Lunch | 404 | FRI DEC11 11:30 AM | FRI DEC11 11:00 AM; Di Fox"}},
        {"in the Here view", [] {}, kNow + EncodeTime(0, 2), kViewHere, false,
         {"Ann Lee | In | 101 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Bob Ray"}},
        {"midnight passed", [] {}, saturday + EncodeTime(0, 0, 30), kViewAll, false,
         {"Ann Lee | Old | 101 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Bob Ray",
          "Di Fox | Old | 404 | FRI DEC11 11:30 AM | FRI DEC11 11:00 AM; Di Fox",
          "Bob Ray | Desk |  | None | SAT DEC12 '26; Bob Ray", "Cy Orr | Home |  | None | THU DEC10 '26; Administrator"}},
        {"the Old row leaves the Here view", [] {}, saturday + EncodeTime(0, 1, 30), kViewHere, false,
         {"Bob Ray | Desk |  | None | SAT DEC12 '26; Bob Ray"}},
        {"another client changed an Office phone",
         [&] { changeStored(*other, kPhoneTable, {"PhoneEmpKey", "PhoneType"}, {1, "Office"}, "PhoneNum", "111"); },
         saturday + EncodeTime(0, 2), kViewAll, true,
         {"Ann Lee | Old | 111 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Bob Ray"}},
        {"another client renamed the updater",
         [&] { changeStored(*other, kEmployeeTable, {"EmpKey"}, {2}, "EmpFirstName", "Rob"); },
         saturday + EncodeTime(0, 3), kViewAll, true,
         {"Ann Lee | Old | 111 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Rob Ray"}},
        {"nothing changed since", [] {}, saturday + EncodeTime(0, 4), kViewAll, false,
         {"Ann Lee | Old | 111 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Rob Ray"}},
        {"the board sorted by last name", [&] { dm.SetSortOrder(kSortLastFirst); }, saturday + EncodeTime(0, 5),
         kViewAll, false, {"Lee, Ann | Old | 111 | FRI DEC11 2:05 PM | FRI DEC11 9:00 AM; Rob Ray"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // changeStored's assertions only end that helper, so the step loop stops here when one of
        // them failed.
        if (HasFatalFailure()) return;
        setClockForTesting(step.now);
        dm.FStatusFilter = step.view;
        // Traffic is cleared just before the refresh, so rowsRead counts this refresh alone. Rows
        // are read only in the steps where another client changed something, and a new sort order
        // reads none.
        db_->ResetTraffic();
        dm.TableEmp->Refresh();
        EXPECT_EQ(db_->Traffic().rowsRead > 0, step.readsRows);
        const QStringList texts = boardTexts(dm);
        for (const QString &line : step.shows) EXPECT_TRUE(texts.contains(line)) << line.toStdString() << "\n" << texts.join('\n').toStdString();
        // The whole texts are compared as one string each, so any difference in order or in a
        // single cell fails and prints both boards.
        EXPECT_EQ(texts.join('\n').toStdString(), wholeCalculation().join('\n').toStdString());
    }
}

// Memberships added after start-up, by another client or by this one, show on the group's tab at the next
// refresh; a refresh that finds the memberships unchanged does not read them again.
TEST_P(DataModule, GroupFilterFollowsMembershipsAddedAfterStartUp) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "In", kFriday, 1), employee(2, "Bob", "Ray", "In", kFriday, 2),
                                employee(3, "Cy", "Orr", "In", kFriday, 3)});
    insertRows(kGroupTable, {{{"GroupKey", 1}, {"GroupName", "Sales"}}});
    insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 1}}});
    TDataMod &dm = openDataMod();
    int membershipReads = 0;
    // A data link on the memberships table counts each data-set change as one read of the
    // memberships.
    TDataSource watched;
    watched.SetDataSet(dm.TableGroupEmp);
    TDataLink watch;
    watch.SetDataSource(&watched);
    watch.OnDataSetChange = [&] { ++membershipReads; };

    dm.FGroupFilter = 1;
    dm.TableEmp->Refresh();
    EXPECT_EQ(boardNames(dm), QStringList{"Ann Lee"});
    int reads = membershipReads;
    dm.TableEmp->Refresh();
    // A second refresh with the memberships unchanged fires no data-set change on them.
    EXPECT_EQ(membershipReads, reads) << "nothing changed the memberships";

    auto other = secondConnection();
    insertRows(kEmpGroupTable, {{{"EmpKey", 2}, {"GroupKey", 1}}}, other.get());
    dm.TableEmp->Refresh();
    EXPECT_EQ(boardNames(dm), (QStringList{"Ann Lee", "Bob Ray"})) << "another client's membership";
    EXPECT_EQ(membershipReads, reads + 1);

    dm.FGroupFilter = 0;
    dm.TableEmp->Refresh();
    ASSERT_TRUE(findEmployee(dm, 3));
    dm.TableEmpGroup->Append();
    // Employee 3 is in no group and group 1 is the only group, so the new membership defaults to
    // key 1.
    ASSERT_EQ(dm.TableEmpGroupGroupKey->AsInteger(), 1);
    dm.TableEmpGroup->Post();
    dm.FGroupFilter = 1;
    dm.TableEmp->Refresh();
    EXPECT_EQ(boardNames(dm), (QStringList{"Ann Lee", "Bob Ray", "Cy Orr"})) << "this client's own membership";

    reads = membershipReads;
    insertRows(kEmployeeTable, {employee(4, "Di", "Fox", "In", kFriday, 4)}, other.get());
    dm.TableEmp->Refresh();
    // A change to the employees alone leaves the memberships unread.
    EXPECT_EQ(membershipReads, reads) << "a change of the employees only";
}

// The memberships that follow a move in the board name the groups made since start-up, here or elsewhere.
TEST_P(DataModule, MembershipsNameGroupsMadeAfterStartUp) {
    insertRows(kEmployeeTable,
               {employee(1, "Ann", "Lee", "In", kFriday, 1), employee(2, "Bob", "Ray", "In", kFriday, 2)});
    TDataMod &dm = openDataMod();
    ASSERT_TRUE(findEmployee(dm, 1));

    // This client makes Sales through the module, and the other connection makes Night with key 7.
    // Both are unknown when the module starts, yet the memberships name them.
    dm.TableGroupName->Append();
    dm.TableGroupNameGroupName->SetAsString("Sales");
    dm.TableGroupName->Post();
    const int salesKey = dm.TableGroupNameGroupKey->AsInteger();
    auto other = secondConnection();
    insertRows(kGroupTable, {{{"GroupKey", 7}, {"GroupName", "Night"}}}, other.get());
    insertRows(kEmpGroupTable, {{{"EmpKey", 2}, {"GroupKey", salesKey}}, {{"EmpKey", 2}, {"GroupKey", 7}}},
               other.get());

    // Moving to Bob brings up his memberships, and their names have to come from groups made after
    // start-up.
    dm.TableEmp->Next();
    ASSERT_EQ(dm.TableEmpEmpKey->AsInteger(), 2);
    QStringList names;
    for (int i = 0; i < dm.TableEmpGroup->ShownRecordCount(); ++i)
        names << dm.TableEmpGroup->TextAt(i, *dm.TableEmpGroupGroupName);
    EXPECT_EQ(names, (QStringList{"Sales", "Night"}));
}

TEST_P(DataModule, NewPhoneMembershipHolidayAndGroupDefaults) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "In", kFriday, 1), employee(2, "Bob", "Ray", "In", kFriday, 2),
                                employee(3, "Cy", "Orr", "In", kFriday, 3)});
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 1}, {"PhoneType", "Office"}, {"PhoneNum", "1"}},
                             {{"PhoneEmpKey", 1}, {"PhoneType", "Mobile"}, {"PhoneNum", "2"}}});
    insertRows(kGroupTable, {{{"GroupKey", 1}, {"GroupName", "Zed"}},
                             {{"GroupKey", 2}, {"GroupName", "Alpha"}},
                             {{"GroupKey", 5}, {"GroupName", "Mid"}}});
    insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 1}},
                                {{"EmpKey", 1}, {"GroupKey", 5}},
                                {{"EmpKey", 2}, {"GroupKey", 1}},
                                {{"EmpKey", 2}, {"GroupKey", 2}}});
    {
        // The office's group counter is past the groups it handed out.
        TTable master(db_.get());
        master.SetTableName(kMasterTable);
        master.AddField("GrpNext", FieldType::Integer);
        master.Open();
        master.Edit();
        master.FieldByName("GrpNext")->SetAsInteger(6);
        master.Post();
    }
    TDataMod &dm = openDataMod();

    struct Case {
        int employee;
        const char *phoneType;
        int groupKey;
        const char *groupName;
    } cases[] = {{1, "Pager", 2, "Alpha"}, {2, "Office", 5, "Mid"}, {3, "Office", 1, "Zed"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(findEmployee(dm, c.employee));
        dm.TableEmp->Edit();
        const int phonePlace = dm.TablePhone->RecNo();
        dm.TablePhone->Insert();
        EXPECT_EQ(dm.TablePhonePhoneType->AsString(), c.phoneType) << c.employee;
        EXPECT_EQ(dm.TablePhonePhoneEmpKey->AsInteger(), c.employee);
        dm.TablePhone->Cancel();
        EXPECT_EQ(dm.TablePhone->RecNo(), phonePlace) << "the walk puts the phones back where they were";

        dm.TableEmpGroup->Insert();
        EXPECT_EQ(dm.TableEmpGroupGroupKey->AsInteger(), c.groupKey) << c.employee;
        EXPECT_EQ(dm.TableEmpGroupGroupName->AsString(), c.groupName) << c.employee;
        dm.TableEmpGroup->Cancel();
        // The group lookup used for the default leaves the group table back on its Primary index.
        EXPECT_EQ(dm.TableGroupName->IndexName(), "Primary");
        dm.TableEmp->Cancel();
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    }
    EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
    EXPECT_FALSE(dm.TablePhone->ControlsDisabled());
    EXPECT_FALSE(dm.TableEmpGroup->ControlsDisabled());

    // Holidays: after the last one, past the master's days off; tomorrow when there is none.
    dm.TableMaster->Edit();
    dm.TableMasterWorkDaysMask->SetAsInteger(0x41);
    dm.TableMaster->Post();
    dm.TableHoliday->Insert();
    // The first new holiday falls on the Monday, three days after the fixed Friday.
    EXPECT_EQ(dm.TableHolidayDay->AsDateTime(), kFriday + 3) << "Friday's tomorrow is a Saturday";
    dm.TableHolidayHolidayName->SetAsString("Winter");
    dm.TableHoliday->Post();
    dm.TableHoliday->Insert();
    // Once the Monday holiday is posted, the next default is the Tuesday after it.
    EXPECT_EQ(dm.TableHolidayDay->AsDateTime(), kFriday + 4);
    dm.TableHoliday->Cancel();

    dm.TableMaster->Edit();
    dm.TableMasterWorkDaysMask->SetAsInteger(0x7f);  // no working day at all still gives a day
    dm.TableMaster->Post();
    dm.TableHoliday->Insert();
    EXPECT_EQ(dm.TableHolidayDay->AsDateTime(), kFriday + 4);
    dm.TableHoliday->Cancel();
    // After the cancel the cursor is back on the posted Monday holiday, whose date text this
    // reads.
    EXPECT_EQ(dm.TableHolidayDate->AsString(), "MON DEC14 '26");

    // Groups: each insert takes the next key under the master lock, used up even when cancelled.
    const int next = dm.TableMasterGrpNext->AsInteger();
    dm.TableGroupName->Insert();
    EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), next);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    dm.TableGroupName->Cancel();
    dm.TableGroupName->Insert();
    EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), next + 1);
    dm.TableGroupNameGroupName->SetAsString("New");
    dm.TableGroupName->Post();
    // GrpNext was set to 6 before opening. Two inserts took next and next + 1, and the cancelled
    // insert still used its key, so the stored counter is next + 2.
    EXPECT_EQ(storedColumn(kMasterTable, QString(), "GrpNext"), QVariantList{next + 2});
}

TEST_P(DataModule, GroupInsertFailsWhileAnotherClientHoldsTheMaster) {
    TDataMod &dm = openDataMod();
    auto other = secondConnection();
    TTable master(other.get());
    master.SetTableName(kMasterTable);
    master.AddField("GrpNext", FieldType::Integer);
    master.Open();
    // The other connection holds the master row in edit state until master.Cancel below.
    master.Edit();

    const int next = dm.TableMasterGrpNext->AsInteger();
    EXPECT_THROW(dm.TableGroupName->Insert(), DatabaseError);
    EXPECT_EQ(dm.TableGroupName->State(), dsBrowse);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    // The failed insert leaves both tables in browse, and EditMaster fails against the same lock.
    EXPECT_THROW(dm.EditMaster(), DatabaseError);

    master.Cancel();
    dm.TableGroupName->Insert();
    // The failed insert took no key, so the next insert gets the value read before it.
    EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), next);
    dm.TableGroupName->Cancel();
}

TEST_P(DataModule, EditMasterNestsInsideAnEditThatHoldsTheMaster) {
    TDataMod &dm = openDataMod();
    dm.EditMaster();
    // EditMaster records whether the master was already in edit. Here it was not, so PostMaster
    // posts it.
    EXPECT_FALSE(dm.FMasterWasEditing);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit);
    dm.TableMasterMailEnabled->SetAsBoolean(true);
    dm.PostMaster();
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_EQ(storedColumn(kMasterTable, QString(), "MailEnabled"), QVariantList{true});

    dm.TableMaster->Edit();  // as an administrator's employee edit holds it
    dm.EditMaster();
    // The master was already in edit, so PostMaster leaves the post to the code that started the
    // edit.
    EXPECT_TRUE(dm.FMasterWasEditing);
    dm.TableMasterDefLunch->SetAsInteger(45);
    dm.PostMaster();
    EXPECT_EQ(dm.TableMaster->State(), dsEdit) << "the holder posts it";
    dm.TableMaster->Post();
    EXPECT_EQ(storedColumn(kMasterTable, QString(), "DefLunch"), QVariantList{45});
}

TEST_P(DataModule, StatusDefaultsOnARealRecord) {
    const TDateTime monday = kFriday + 3;
    insertRows(kEmployeeTable, {employee(7, "Ann", "Lee", "In", kFriday - 1, 7, {{"EmpRemark", "back soon"}})});
    insertRows(kHolidayTable, {{{"HolidayName", "Monday off"}, {"Day", monday}}});
    TDataMod &dm = openDataMod();
    dm.FUserKey = 3;
    int updating = 0, deepest = 0;
    // The hooks count how deep updating goes. They must end back at 0 and never go past 1, so
    // status defaults do not nest.
    dm.Hooks.beginUpdating = [&] { deepest = std::max(deepest, ++updating); };
    dm.Hooks.endUpdating = [&] { --updating; };

    struct Case {
        const char *status;
        bool showTime;
        TDateTime returnTime;
        TDateTime stamp;
        const char *returnText;
    } cases[] = {
        {"Lunch", true, kFriday + EncodeTime(12, 35), kNow, "FRI DEC11 12:35 PM"},
        {"Break", true, kFriday + EncodeTime(12, 20), kNow, "FRI DEC11 12:20 PM"},
        {"In", false, kFriday + EncodeTime(12, 5), kFriday, "FRI DEC11 12:05 PM"},
        {"Out", true, kFriday + EncodeTime(12, 5), kNow, "FRI DEC11 12:05 PM"},
        {"Home", true, monday + 1 + EncodeTime(8, 30), kNow, "TUE DEC15 8:30 AM"},
        {"Desk", false, kNoReturnDate, kFriday, "None"},
        {"Idle", true, kNoReturnDate, kNow, "None"},
        {"New", true, kNoReturnDate, kNow, "None"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(findEmployee(dm, 7));
        dm.TableEmp->Edit();
        dm.TableEmpEmpShowTime->SetAsBoolean(c.showTime);
        dm.TableEmpEmpStatus->SetAsString(c.status);
        dm.ApplyStatusDefaults(c.status, true, false);
        EXPECT_EQ(dm.TableEmpEmpReturn->AsDateTime(), c.returnTime) << c.status;
        EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), c.returnText) << c.status;
        EXPECT_EQ(dm.TableEmpEmpLastUpdatedDate->AsDateTime(), c.stamp) << c.status;
        EXPECT_EQ(dm.TableEmpEmpLastUpdatedBy->AsInteger(), 3);
        EXPECT_TRUE(dm.TableEmpLastChanged->AsString().endsWith("; Unknown")) << c.status;
        dm.TableEmp->Post();
        // What the server holds is what the row showed.
        ASSERT_TRUE(findEmployee(dm, 7));
        EXPECT_EQ(dm.TableEmpEmpReturn->AsDateTime(), c.returnTime) << c.status;
        EXPECT_EQ(dm.TableEmpEmpLastUpdatedDate->AsDateTime(), c.stamp) << c.status;
        EXPECT_EQ(dm.TableEmpCalcStatus->AsString(), c.status);
        // The remark survives each status change, because these calls do not ask for it to be
        // cleared.
        EXPECT_EQ(dm.TableEmpEmpRemark->AsString(), "back soon");
    }
    EXPECT_EQ(updating, 0);
    EXPECT_EQ(deepest, 1);

    // Without the text refresh the return text waits for the next calculation; the remark can be cleared.
    ASSERT_TRUE(findEmployee(dm, 7));
    dm.TableEmp->Edit();
    dm.ApplyStatusDefaults("Lunch", false, true);
    // Without the text refresh the calculated return keeps the previous case's "None" until the
    // post recalculates it.
    EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), "None");
    EXPECT_EQ(dm.TableEmpEmpRemark->AsString(), "");
    dm.TableEmp->Post();
    ASSERT_TRUE(findEmployee(dm, 7));
    EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), "FRI DEC11 12:35 PM");
    // The cleared remark reads as an empty string in edit state and is stored as null.
    EXPECT_TRUE(dm.TableEmpEmpRemark->IsNull());

    // Outside edit state nothing is written.
    EXPECT_THROW(dm.ApplyStatusDefaults("Lunch", true, true), DatabaseError);
    EXPECT_EQ(updating, 0) << "the guard comes down on failure too";
}

// Local time in another zone for the scope of a test; the one before comes back at its end.
class ScopedTimeZone {
public:
    // Records whether TZ was set at all, so the destructor can unset it rather than leave it
    // empty. tzset makes the C library read the changed variable.
    explicit ScopedTimeZone(const char *zone) : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) qputenv("TZ", before_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray before_;
};

// A lunch across a change of the clocks is real time: 01:50 winter time plus 30 minutes is 03:20 summer
// time; 02:40 summer time on the night the clocks go back is 02:10 winter time, and 02:40 winter time
// 03:10. The five-minute rounding is the same as on any other day.
TEST_P(DataModule, ALunchAcrossAChangeOfTheClocksLastsItsRealTime) {
    const ScopedTimeZone berlin("Europe/Berlin");
    insertRows(kEmployeeTable, {employee(7, "Ann", "Lee", "In", kFriday, 7)});
    TDataMod &dm = openDataMod();
    struct Case {
        QDateTime now;
        int lunch;
        TDateTime back;
        const char *text;
    } cases[] = {
        {QDateTime({2026, 3, 29}, {1, 50}, Qt::OffsetFromUTC, 3600), 30, EncodeDate(2026, 3, 29) + EncodeTime(3, 20),
         "SUN MAR29 3:20 AM"},
        {QDateTime({2026, 3, 29}, {1, 41, 10}, Qt::OffsetFromUTC, 3600), 45, EncodeDate(2026, 3, 29) + EncodeTime(3, 30),
         "SUN MAR29 3:30 AM"},
        {QDateTime({2026, 10, 25}, {2, 40}, Qt::OffsetFromUTC, 7200), 30, EncodeDate(2026, 10, 25) + EncodeTime(2, 10),
         "SUN OCT25 2:10 AM"},
        {QDateTime({2026, 10, 25}, {2, 40}, Qt::OffsetFromUTC, 3600), 30, EncodeDate(2026, 10, 25) + EncodeTime(3, 10),
         "SUN OCT25 3:10 AM"},
        {QDateTime({2026, 10, 25}, {1, 58}, Qt::OffsetFromUTC, 7200), 90, EncodeDate(2026, 10, 25) + EncodeTime(2, 30),
         "SUN OCT25 2:30 AM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        // Here the clock takes a QDateTime with an explicit offset, so the two 02:40 readings on
        // the night the clocks go back are different instants.
        setClockForTesting(c.now);
        ASSERT_TRUE(findEmployee(dm, 7));
        dm.TableEmp->Edit();
        dm.TableEmpEmpLunchDuration->SetAsInteger(c.lunch);
        dm.ApplyStatusDefaults("Lunch", true, false);
        EXPECT_EQ(dm.TableEmpEmpReturn->AsDateTime(), c.back);
        EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), c.text);
        dm.TableEmp->Post();
    }
}

TEST_P(DataModule, LoadHolidaysDeletesThePastAndBlocksTheRest) {
    setClockForTesting(EncodeDate(2027, 1, 5) + EncodeTime(16, 0));
    // The clock is 5 January 2027. Holidays before that day (the first, the fourth and the 2025
    // one) are past and get deleted, while the fifth, today, and the ninth stay.
    insertRows(kHolidayTable, {{{"HolidayName", "Ninth"}, {"Day", EncodeDate(2027, 1, 9)}},
                               {{"HolidayName", "First"}, {"Day", EncodeDate(2027, 1, 1)}},
                               {{"HolidayName", "Fifth"}, {"Day", EncodeDate(2027, 1, 5)}},
                               {{"HolidayName", "Fourth"}, {"Day", EncodeDate(2027, 1, 4)}},
                               {{"HolidayName", "Old"}, {"Day", EncodeDate(2025, 12, 25)}}});
    TDataMod &dm = openDataMod();
    // Another client, with the holidays read before this one deletes them.
    auto other = secondConnection();
    // This module reads the holidays now, before dm deletes any, so it later tries to delete the
    // same rows again.
    TDataMod otherDm(other.get());

    // A past holiday that another client is editing cannot be deleted: the error reaches the caller.
    ASSERT_TRUE(otherDm.TableHoliday->FindKey({EncodeDate(2027, 1, 1)}));
    otherDm.TableHoliday->Edit();
    std::vector<TDateTime> blocked;
    EXPECT_THROW(dm.LoadHolidays([&](TDateTime day) { blocked.push_back(day); return true; }), RecordLockedError);
    // The delete fails before any day reaches the callback, so no day is blocked when the lock
    // stops loading.
    EXPECT_TRUE(blocked.empty());
    otherDm.TableHoliday->Cancel();

    dm.LoadHolidays([&](TDateTime day) {
        blocked.push_back(day);
        return blocked.size() < 2;  // a full calendar refuses more; loading goes on
    });
    // The callback gets the remaining days in date order, and its false answer on the second day
    // does not stop the loading.
    EXPECT_EQ(blocked, (std::vector<TDateTime>{EncodeDate(2027, 1, 5), EncodeDate(2027, 1, 9)}));
    EXPECT_EQ(storedColumn(kHolidayTable, "Primary", "HolidayName"), (QVariantList{"Fifth", "Ninth"}));

    // The other client deletes the same rows again without harm.
    blocked.clear();
    otherDm.LoadHolidays([&](TDateTime day) { blocked.push_back(day); return true; });
    EXPECT_EQ(blocked, (std::vector<TDateTime>{EncodeDate(2027, 1, 5), EncodeDate(2027, 1, 9)}));
    EXPECT_EQ(storedColumn(kHolidayTable, "Primary", "HolidayName"), (QVariantList{"Fifth", "Ninth"}));

    // The next work day skips the weekend and the remaining holidays.
    setClockForTesting(EncodeDate(2027, 1, 8) + EncodeTime(10, 0));  // a Friday before Saturday the 9th
    // Friday the 8th: Saturday the 9th is a holiday and the weekend follows, so the next work day
    // is Monday the 11th. From Monday the 4th it skips the holiday on the 5th to the 6th.
    EXPECT_EQ(dm.NextWorkDay(), EncodeDate(2027, 1, 11));
    setClockForTesting(EncodeDate(2027, 1, 4));
    EXPECT_EQ(dm.NextWorkDay(), EncodeDate(2027, 1, 6));
    EXPECT_TRUE(dm.IsHoliday(EncodeDate(2027, 1, 9)));
    // The comparison is on the exact value, so a time of day on the holiday does not count as the
    // holiday.
    EXPECT_FALSE(dm.IsHoliday(EncodeDate(2027, 1, 9) + EncodeTime(9, 0)));
}

// Another program's holidays: one written with a zone designator is the day it names, not a past one to
// delete, and the next work day skips it; one the client cannot read at all stays in the table.
TEST_P(DataModule, LoadHolidaysReadsAZonedDayAndKeepsOneItCannotRead) {
    setClockForTesting(EncodeDate(2027, 1, 5) + EncodeTime(16, 0));  // a Tuesday
    insertRows(kHolidayTable, {{{"HolidayName", "Past"}, {"Day", EncodeDate(2027, 1, 1)}},
                               {{"HolidayName", "Zoned"}, {"Day", EncodeDate(2027, 1, 2)}},
                               {{"HolidayName", "Unreadable"}, {"Day", EncodeDate(2027, 1, 3)}},
                               {{"HolidayName", "Later"}, {"Day", EncodeDate(2027, 1, 12)}}});
    const bool pg = GetParam() == Backend::Postgres;
    // Zoned is moved raw to 7 January with a UTC designator, and Unreadable gets a value this
    // backend stores but the client cannot read.
    runRaw(params_, {"UPDATE \"holiday\" SET \"Day\" = '2027-01-07T00:00:00Z' WHERE \"HolidayName\" = 'Zoned'",
                     QStringLiteral("UPDATE \"holiday\" SET \"Day\" = %1 WHERE \"HolidayName\" = 'Unreadable'")
                         .arg(pg ? "'infinity'" : "'not a date'")});
    TDataMod &dm = openDataMod();
    std::vector<TDateTime> blocked;
    dm.LoadHolidays([&](TDateTime day) {
        blocked.push_back(day);
        return true;
    });
    EXPECT_EQ(blocked, (std::vector<TDateTime>{EncodeDate(2027, 1, 7), EncodeDate(2027, 1, 12)}));
    // Zoned was seeded on a past day, but it now reads as the 7th and stays. Unreadable is neither
    // deleted nor passed to the callback.
    EXPECT_EQ(storedColumn(kHolidayTable, "Primary", "HolidayName"), (QVariantList{"Unreadable", "Zoned", "Later"}));
    setClockForTesting(EncodeDate(2027, 1, 6) + EncodeTime(10, 0));
    // From Wednesday the 6th, the zoned holiday on Thursday the 7th is skipped, so the next work
    // day is Friday the 8th.
    EXPECT_EQ(dm.NextWorkDay(), EncodeDate(2027, 1, 8));
}

TEST_P(DataModule, DataSourceEventsReachTheRulesOfTheOpenWindows) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "In", kFriday, 1), employee(2, "Bob", "Ray", "In", kFriday, 2)});
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 1}, {"PhoneType", "Office"}, {"PhoneNum", "1"}},
                             {{"PhoneEmpKey", 1}, {"PhoneType", "Home"}, {"PhoneNum", "2"}}});
    insertRows(kGroupTable, {{{"GroupKey", 1}, {"GroupName", "A"}}, {{"GroupKey", 2}, {"GroupName", "B"}}});
    TDataMod &dm = openDataMod();
    std::map<std::string, int> calls;
    auto count = [&](const char *name) { return [&calls, name] { ++calls[name]; }; };
    dm.Hooks.showEmployeeDurations = count("durations");
    dm.Hooks.clearGoTo = count("goto");
    dm.Hooks.updatePhoneRowButtons = count("phoneRow");
    dm.Hooks.updatePhoneButtons = count("phone");
    dm.Hooks.updateGroupRowButtons = count("groupRow");
    dm.Hooks.updateGroupButtons = count("group");
    bool groupDialog = false;
    dm.Hooks.groupDialogExists = [&] { return groupDialog; };

    dm.TableEmp->First();
    dm.TableEmp->Next();
    dm.TableGroupName->Next();
    dm.TablePhone->First();
    // No hook runs until FReady is set, and the group hooks need groupDialogExists to answer true
    // as well.
    EXPECT_TRUE(calls.empty()) << "before start-up is complete and without the windows, no rule runs";

    dm.FReady = true;
    groupDialog = true;
    dm.TableEmp->First();
    EXPECT_GE(calls["durations"], 1);
    // Moving on the board runs the durations hook and the go-to hook the same number of times.
    EXPECT_EQ(calls["durations"], calls["goto"]);
    dm.TableGroupName->Last();
    EXPECT_GE(calls["groupRow"], 1);
    dm.TableGroupName->Edit();
    EXPECT_GE(calls["group"], 1);
    dm.TableGroupName->Cancel();

    dm.TablePhone->Next();
    // The phone hooks run only while the employee row is in edit state.
    EXPECT_EQ(calls["phoneRow"], 0) << "the phone rules run only while the employee is edited";
    calls.clear();
    dm.TableEmp->Edit();
    dm.TablePhone->Prior();
    EXPECT_GE(calls["phoneRow"], 1);
    dm.TablePhone->Edit();
    EXPECT_GE(calls["phone"], 1);
    calls.clear();
    dm.TablePhonePhoneNum->SetAsString("3");  // one field's change runs no rule
    dm.TableEmpEmpRemark->SetAsString("x");
    // Setting a field value runs none of these hooks; only moves and state changes do.
    EXPECT_TRUE(calls.empty());
    dm.TablePhone->Cancel();
    dm.TableEmp->Cancel();

    // Suspended updates of the board tables come back in one piece.
    dm.DisableEmpControls();
    // The disables nest: the first enable leaves the controls off, and only the second turns them
    // back on.
    dm.DisableEmpControls();
    calls.clear();
    dm.TableEmp->Next();
    // While disabled, a move on the board runs no hook; the durations hook runs once updates come
    // back.
    EXPECT_TRUE(calls.empty());
    dm.EnableEmpControls();
    EXPECT_TRUE(dm.TableEmp->ControlsDisabled());
    dm.EnableEmpControls();
    EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
    EXPECT_FALSE(dm.TablePhone->ControlsDisabled());
    EXPECT_FALSE(dm.TableEmpGroup->ControlsDisabled());
    EXPECT_GE(calls["durations"], 1);
}

TEST_P(DataModule, StatusPickedInAnEditor) {
    insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "Home", kFriday, 1, {{"EmpRemark", "gone"}})});
    TDataMod &dm = openDataMod();
    dm.FUserKey = 1;
    std::vector<bool> asked;
    const TDateTime chosen = kFriday + EncodeTime(16, 45);
    SetReturnDialogEntry([&](QWidget *, bool focusTime, TDateTime current) {
        asked.push_back(focusTime);
        // The dialog is offered now rounded up to five minutes, 12:05, and the stub answers with
        // chosen.
        EXPECT_EQ(current, RoundUpToFiveMinutes(kNow));
        return chosen;
    });
    struct ResetEntry {
        // The destructor removes the stub even when an assertion ends the test early, so later
        // tests do not get this dialog.
        ~ResetEntry() { SetReturnDialogEntry({}); }
    } resetEntry;
    QWidget form;
    QPushButton returnButton(&form);
    QLineEdit remark(&form), other(&form);
    form.show();

    struct Case {
        const char *status;
        bool buttonEnabled;
        std::vector<bool> asked;
        TDateTime returnTime;
    } cases[] = {
        {"In", true, {true}, chosen},
        {"Out", true, {false}, chosen},
        {"Lunch", true, {}, kFriday + EncodeTime(12, 35)},
        {"Desk", false, {}, kNoReturnDate},
        {"Idle", false, {}, kNoReturnDate},
        {"Home", true, {}, kFriday + 3 + EncodeTime(8, 30)},
    };
    for (const Case &c : cases) {
        asked.clear();
        other.setFocus();
        dm.TableEmp->Edit();
        StatusChanged(&form, c.status, &returnButton, &remark);
        EXPECT_EQ(returnButton.isEnabled(), c.buttonEnabled) << c.status;
        EXPECT_EQ(asked, c.asked) << c.status;
        EXPECT_EQ(dm.TableEmpEmpReturn->AsDateTime(), c.returnTime) << c.status;
        EXPECT_EQ(dm.TableEmpCalcReturn->AsString(), ReturnText(c.returnTime)) << c.status;
        EXPECT_TRUE(dm.TableEmpEmpRemark->IsNull());
        EXPECT_EQ(form.focusWidget() == &remark, !c.asked.empty()) << c.status;
        dm.TableEmp->Cancel();
    }
}

// Runs every test once on each backend, named with backendName's suffix.
INSTANTIATE_TEST_SUITE_P(Backends, DataModule, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace zt::testing
