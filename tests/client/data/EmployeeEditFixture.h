/*
 * A test fixture on DataModTest that opens the data module with its employee-edit and presence
 * hooks replaced by recorders, seeds an office of employees, phones and groups, and reads rows
 * back through separate tables. openAs installs the recorders, which write into controlCalls_,
 * presence_ and the two counters. resetHooks and TearDown empty them, and restart rebuilds the
 * database between the cases of a table. The lock helpers open tables on secondConnection and
 * leave them in edit state, so the other client's lock lasts until the caller cancels or destroys
 * the returned table.
 */
#pragma once
// The data module with the employee record transactions' hooks recorded, an office to edit (Ann Lee with
// two phones and two of three groups), and another client's view of the stored rows and locks.

#include "DataModFixture.h"

#include "data/DatabaseSchema.h"
#include "data/EmployeeEdit.h"
#include "status/PresenceHooks.h"

#include "db/Table.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zt::testing {

// A fixed time for the seeded employee rows, so the stored values do not depend on the clock.
inline const zt::datetime::TDateTime kNow = zt::datetime::EncodeDate(2026, 12, 11) + zt::datetime::EncodeTime(12, 3, 40);

class EmployeeEditTest : public DataModTest {
protected:
    // The hooks are globals whose lambdas capture this fixture, so they are emptied before the
    // base teardown.
    void TearDown() override {
        resetHooks();
        DataModTest::TearDown();
    }

    // A fresh database, as the next case of a table needs.
    void restart() {
        resetHooks();
        TearDown();
        SetUp();
    }

    // Key 0 gets the administrator's name, and any other key gets Ann Lee's. The hooks are
    // installed after the module is opened, so only later calls are recorded. Load and register
    // succeed by default, and tests override them afterwards to refuse.
    TDataMod &openAs(int userKey) {
        TDataMod &dm = openDataMod();
        dm.FUserKey = userKey;
        dm.FUserName = userKey == 0 ? QStringLiteral("admin") : QStringLiteral("Lee, Ann");
        // Records each editing flag in call order, so tests can compare whole sequences such as
        // true then false.
        EmployeeEditHooks.updateMainControls = [this](bool editing) { controlCalls_.push_back(editing); };
        EmployeeEditHooks.showPhonePage = [this] { ++phonePageShown_; };
        EmployeeEditHooks.buildGroupTabs = [this] { ++tabsBuilt_; };
        // Each presence hook appends its name, so a test can check the exact order, for example
        // unload, unregister, hide.
        PresenceHooks.loadIdleHooks = [this] {
            presence_ << "load";
            return true;
        };
        PresenceHooks.unloadIdleHooks = [this] { presence_ << "unload"; };
        PresenceHooks.registerHotKeys = [this] {
            presence_ << "register";
            return true;
        };
        PresenceHooks.unregisterHotKeys = [this] { presence_ << "unregister"; };
        PresenceHooks.showTrayStatusMenu = [this] { presence_ << "show"; };
        PresenceHooks.hideTrayStatusMenu = [this] { presence_ << "hide"; };
        PresenceHooks.editHotKeys = [this](QObject *, bool) { presence_ << "hotkeys dialog"; };
        return dm;
    }
    TDataMod &openAsAdministrator() { return openAs(0); }

    void resetHooks() {
        // Assigning {} empties every hook. Setting a single hook to nullptr is how a test checks
        // the path where that hook is absent.
        EmployeeEditHooks = {};
        PresenceHooks = {};
        controlCalls_.clear();
        presence_.clear();
        phonePageShown_ = tabsBuilt_ = 0;
    }

    // Ann Lee (1) with an office and a mobile phone, in Sales (1) and Support (2) but not Admin (3).
    void seedAnnWithDetails() {
        insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", "In", kNow, 1)});
        insertRows(kPhoneTable, {{{"PhoneEmpKey", 1}, {"PhoneType", "Office"}, {"PhoneNum", "100"}},
                                 {{"PhoneEmpKey", 1}, {"PhoneType", "Mobile"}, {"PhoneNum", "200"}}});
        insertRows(kGroupTable, {{{"GroupName", "Sales"}, {"GroupKey", 1}},
                                 {{"GroupName", "Support"}, {"GroupKey", 2}},
                                 {{"GroupName", "Admin"}, {"GroupKey", 3}}});
        insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 1}}, {{"EmpKey", 1}, {"GroupKey", 2}}});
        // Each counter is set one past its highest seeded key: employee 1 gives 2, group 3 gives
        // 4.
        setMaster({{"EmpNext", 2}, {"GrpNext", 4}});
    }

    // Bob Day (2) beside her, with an office phone and in Admin (3).
    void seedBobWithDetails() {
        insertRows(kEmployeeTable, {employee(2, "Bob", "Day", "In", kNow, 0)});
        // Bob's membership uses group 3 (Admin), which only seedAnnWithDetails inserts.
        insertRows(kPhoneTable, {{{"PhoneEmpKey", 2}, {"PhoneType", "Office"}, {"PhoneNum", "777"}}});
        insertRows(kEmpGroupTable, {{{"EmpKey", 2}, {"GroupKey", 3}}});
    }

    std::unique_ptr<zt::db::TTable> openTable(zt::db::TDatabase &db, const QString &name, const QString &index = {}) {
        auto t = std::make_unique<zt::db::TTable>(&db);
        t->SetTableName(name);
        if (!index.isEmpty()) t->SetIndexName(index);
        // Fields are added from the schema's column definitions before Open. When no index name is
        // given, none is set.
        for (const zt::db::ColumnDef &c : db.tableDef(name)->columns) t->AddField(c.name, c.type, c.size);
        t->Open();
        return t;
    }

    void setMaster(const QVariantMap &values) {
        auto master = openTable(*db_, kMasterTable);
        master->Edit();
        // Only the listed fields change; the master row's other fields keep their stored values.
        for (auto it = values.begin(); it != values.end(); ++it) master->FieldByName(it.key())->SetValue(it.value());
        master->Post();
    }
    // value(0) takes the first stored row, or gives an invalid QVariant if the table is empty.
    QVariant storedMaster(const QString &field) { return storedColumn(kMasterTable, QString(), field).value(0); }

    std::vector<PhoneSnapshotEntry> storedPhones() {
        // Reading in Primary index order makes comparisons stable: Ann's phones come back as (1,
        // Mobile, 200) then (1, Office, 100).
        auto t = openTable(*db_, kPhoneTable, QStringLiteral("Primary"));
        std::vector<PhoneSnapshotEntry> rows;
        for (t->First(); !t->Eof(); t->Next())
            rows.push_back({t->FieldByName("PhoneEmpKey")->AsInteger(), t->FieldByName("PhoneType")->AsString(),
                            t->FieldByName("PhoneNum")->AsString()});
        return rows;
    }
    std::vector<MembershipSnapshotEntry> storedMemberships() {
        auto t = openTable(*db_, kEmpGroupTable, QStringLiteral("Primary"));
        std::vector<MembershipSnapshotEntry> rows;
        for (t->First(); !t->Eof(); t->Next())
            rows.push_back({t->FieldByName("EmpKey")->AsInteger(), t->FieldByName("GroupKey")->AsInteger()});
        return rows;
    }

    static void addPhone(TDataMod &dm, const QString &type, const QString &number) {
        // PhoneEmpKey is not set here and is left to the data module.
        dm.TablePhone->Insert();
        dm.TablePhonePhoneType->SetAsString(type);
        dm.TablePhonePhoneNum->SetAsString(number);
        dm.TablePhone->Post();
    }
    static void addMembership(TDataMod &dm, int groupKey) {
        dm.TableEmpGroup->Insert();
        dm.TableEmpGroupGroupKey->SetAsInteger(groupKey);
        dm.TableEmpGroup->Post();
    }
    static bool findKey(TDataMod &dm, int key) {
        // Leaves the cursor on the matching employee, making it the current record. When no row
        // matches, the cursor ends at Eof.
        for (dm.TableEmp->First(); !dm.TableEmp->Eof(); dm.TableEmp->Next())
            if (dm.TableEmpEmpKey->AsInteger() == key) return true;
        return false;
    }

    // Another client's attempts at the locks this one may hold.
    bool otherClientTakesTheMaster() {
        auto other = secondConnection();
        auto master = openTable(*other, kMasterTable);
        try {
            // An Edit refused with RecordLockedError means this client holds the master. Otherwise
            // the edit is cancelled at once, so the probe holds no lock.
            master->Edit();
        } catch (const zt::db::RecordLockedError &) {
            return false;
        }
        master->Cancel();
        return true;
    }
    bool otherClientEditsEmployee(int key) {
        auto other = secondConnection();
        try {
            editEmployeeElsewhere(*other, key)->Cancel();
        } catch (const zt::db::RecordLockedError &) {
            return false;
        }
        return true;
    }
    std::unique_ptr<zt::db::TTable> editEmployeeElsewhere(zt::db::TDatabase &db, int key) {
        auto t = openTable(db, kEmployeeTable, QStringLiteral("Key"));
        // A missing key throws, so a wrong seed fails the test instead of locking some other row.
        if (!t->FindKey({key})) throw std::runtime_error("no such employee");
        t->Edit();
        return t;
    }
    std::unique_ptr<zt::db::TTable> lockLastPhoneElsewhere(zt::db::TDatabase &db) {
        auto t = openTable(db, kPhoneTable, QStringLiteral("Primary"));
        // Locks the last row in Primary order and keeps the lock while the returned table exists.
        t->Last();
        t->Edit();
        return t;
    }
    std::unique_ptr<zt::db::TTable> lockLastMembershipElsewhere(zt::db::TDatabase &db) {
        auto t = openTable(db, kEmpGroupTable, QStringLiteral("Primary"));
        t->Last();
        t->Edit();
        return t;
    }
    // As the Groups dialog of another client deletes a group with its memberships.
    void deleteGroupElsewhere(zt::db::TDatabase &db, int groupKey) {
        auto memberships = openTable(db, kEmpGroupTable, QStringLiteral("groupemp"));
        while (memberships->FindKey({groupKey})) memberships->Delete();
        auto groups = openTable(db, kGroupTable, QStringLiteral("Key"));
        if (groups->FindKey({groupKey})) groups->Delete();
    }

    std::vector<bool> controlCalls_;  // UpdateMainControls' editing flag, call by call
    QStringList presence_;
    int phonePageShown_ = 0, tabsBuilt_ = 0;
};

}  // namespace zt::testing
