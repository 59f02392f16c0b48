// Employee record transactions on both backends: adds with their keys and placeholder row, edits with
// their snapshots, saves, cancels and deletes, and what each leaves behind when one of its steps fails.

#include "EmployeeEditFixture.h"

#include "accounts/PasswordCoder.h"
#include "status/BoardTexts.h"
#include "status/PresenceHooks.h"

#include <functional>
#include <limits>
#include <stdexcept>

using namespace zt::db;
using namespace zt::datetime;

namespace zt::testing {
namespace {

using EmployeeEdit = EmployeeEditTest;

TEST_P(EmployeeEdit, AnAddPostsThePlaceholderAndOpensANewEmployeeWithTheOfficeDefaults) {
    setMaster({{"EmpNext", 5}, {"DefHour", 7}, {"DefMinute", 45}, {"DefLunch", 50}, {"DefBreak", 20},
               {"DefIdleTime", 12}, {"DefMarkIdle", true}, {"DefCanChangeStatus", true}, {"DefAutoDesk", true},
               {"HotKeyHome", 0x0648}, {"HotKeyLunch", 0x064C}, {"HotKeyIn", 0x0649}, {"HotKeyOut", 0x064F},
               {"HotKeyDesk", 0x0644}, {"HotKeyBreak", 0x0642}, {"WorkDaysMask", 0x41}});
    TDataMod &dm = openAsAdministrator();
    AddEmployee();

    EXPECT_TRUE(dm.FAddingNew);
    EXPECT_EQ(dm.TableEmp->State(), dsEdit);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit) << "the master lock is held for the whole add";
    EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
    EXPECT_EQ(controlCalls_, (std::vector<bool>{true}));
    EXPECT_EQ(phonePageShown_, 1);
    struct Expected {
        const char *field;
        QVariant value;
    } expected[] = {
        {"EmpKey", 5}, {"EmpFirstName", QVariant()}, {"EmpLastName", QVariant()}, {"EmpStatus", "New"},
        {"EmpReturn", kNoReturnDate}, {"EmpLastUpdatedBy", 0}, {"EmpLunchDuration", 50}, {"EmpBreakDuration", 20},
        {"EmpIdleTime", 12}, {"EmpArrivalTime", EncodeTime(7, 45)}, {"EmpMarkIdle", true},
        {"EmpCanChangeStatus", true}, {"EmpAutoDesk", true}, {"EmpShowTime", false}, {"EmpStartMin", true},
        {"EmpHotKeyHome", 0x0648}, {"EmpHotKeyLunch", 0x064C}, {"EmpHotKeyIn", 0x0649}, {"EmpHotKeyOut", 0x064F},
        {"EmpHotKeyDesk", 0x0644}, {"EmpHotKeyBreak", 0x0642}, {"EmpWorkDaysMask", 0x41},
    };
    for (const Expected &e : expected) EXPECT_EQ(dm.TableEmp->FieldByName(e.field)->Value(), e.value) << e.field;
    EXPECT_TRUE(IsNoPassword(dm.TableEmpEmpPassword->AsString()));

    // What the server holds meanwhile: the placeholder row, and the counter already past its key.
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{5});
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpFirstName"), QVariantList{kPlaceholderFirstName});
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpStatus"), QVariantList{"New"});
    EXPECT_EQ(storedMaster("EmpNext"), 6);

    dm.TableEmpEmpFirstName->SetAsString("Ann");
    dm.TableEmpEmpLastName->SetAsString("Lee");
    SaveEmployeeEdit();
    EXPECT_FALSE(dm.FAddingNew);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_EQ(controlCalls_.back(), false);
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpFirstName"), QVariantList{"Ann"});
    EXPECT_EQ(storedMaster("EmpNext"), 6);
    EXPECT_TRUE(otherClientTakesTheMaster());
}

TEST_P(EmployeeEdit, TheBoardShowsTheOfficePhoneOfTheEditOnceItIsSaved) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    // An add with its office phone; an edit that changes the office phone.
    AddEmployee();
    dm.TableEmpEmpFirstName->SetAsString("Bo");
    dm.TableEmpEmpLastName->SetAsString("Ek");
    addPhone(dm, "Office", "410");
    SaveEmployeeEdit();
    EXPECT_EQ(dm.TableEmpEmpFirstName->AsString(), "Bo") << "the saved record stays the current one";
    EXPECT_EQ(dm.TableEmpCalcOffice->AsString(), "410");

    ASSERT_TRUE(findKey(dm, 1));
    ASSERT_EQ(dm.TableEmpCalcOffice->AsString(), "100");
    BeginEmployeeEdit(true);
    dm.TablePhone->First();
    while (dm.TablePhonePhoneType->AsString() != "Office") dm.TablePhone->Next();
    dm.TablePhone->Edit();
    dm.TablePhonePhoneNum->SetAsString("555");
    dm.TablePhone->Post();
    SaveEmployeeEdit();
    EXPECT_EQ(dm.TableEmpEmpKey->AsInteger(), 1);
    EXPECT_EQ(dm.TableEmpCalcOffice->AsString(), "555");
}

TEST_P(EmployeeEdit, ASaveWithoutANameFailsAndTheAddStaysOpen) {
    TDataMod &dm = openAsAdministrator();
    AddEmployee();
    EXPECT_THROW(SaveEmployeeEdit(), DatabaseError);
    EXPECT_TRUE(dm.FAddingNew);
    EXPECT_EQ(dm.TableEmp->State(), dsEdit);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit);
    dm.TableEmpEmpFirstName->SetAsString("Ann");
    dm.TableEmpEmpLastName->SetAsString("Lee");
    SaveEmployeeEdit();
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpLastName"), QVariantList{"Lee"});
}

// A cancelled add leaves no row of it behind, keeps the counter raised and lets go of the lock: the next
// add gets the next key.
TEST_P(EmployeeEdit, ACancelledAddRemovesItsRowsAndUsesUpItsKey) {
    insertRows(kGroupTable, {{{"GroupName", "Sales"}, {"GroupKey", 1}}});
    setMaster({{"EmpNext", 3}, {"GrpNext", 2}});
    TDataMod &dm = openAsAdministrator();
    AddEmployee();
    addPhone(dm, "Office", "100");
    addMembership(dm, 1);
    CancelEmployeeEdit();
    EXPECT_FALSE(dm.FAddingNew);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_TRUE(storedColumn(kEmployeeTable, "Key", "EmpKey").isEmpty());
    EXPECT_TRUE(storedColumn(kPhoneTable, "Primary", "PhoneNum").isEmpty());
    EXPECT_TRUE(storedColumn(kEmpGroupTable, "Primary", "EmpKey").isEmpty());
    EXPECT_EQ(storedMaster("EmpNext"), 4);
    EXPECT_TRUE(otherClientTakesTheMaster());
    AddEmployee();
    EXPECT_EQ(dm.TableEmpEmpKey->AsInteger(), 4);
    CancelEmployeeEdit();
}

// A cancelled add whose placeholder is gone although its delete reported an error is over: trying the
// cancel again never deletes the employee that is current now, nor her phones and memberships.
TEST_P(EmployeeEdit, ACancelledAddWhoseDeleteReportsAnErrorAfterTheRowWentIsOver) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    AddEmployee();
    dm.TableEmp->AfterDelete = [](TTable &) { throw DatabaseError("refused after the delete"); };
    EXPECT_THROW(CancelEmployeeEdit(), DatabaseError);
    dm.TableEmp->AfterDelete = nullptr;
    EXPECT_FALSE(dm.FAddingNew);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    CancelEmployeeEdit();
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), (QVariantList{1}));
    EXPECT_EQ(storedColumn(kPhoneTable, "Primary", "PhoneNum").size(), 2);
    EXPECT_EQ(storedColumn(kEmpGroupTable, "Primary", "EmpKey").size(), 2);
    EXPECT_TRUE(otherClientTakesTheMaster());
}

// A failing add undoes what it did. Before the placeholder post the key is given back; once the row was
// written it is removed again and the key stays used. Either way the lock is released, the controls are
// back and the error travels on.
TEST_P(EmployeeEdit, AFailingAddUndoesItsSteps) {
    struct Case {
        const char *what;
        bool placeholderWritten;
        std::function<void(TDataMod &)> arrange;
    };
    const Case cases[] = {
        {"arrival hour out of range", false, [this](TDataMod &) { setMaster({{"DefHour", 24}}); }},
        {"arrival minute out of range", false, [this](TDataMod &) { setMaster({{"DefMinute", 60}}); }},
        {"placeholder post refused", false,
         [](TDataMod &dm) { dm.TableEmp->BeforePost = [](TTable &) { throw DatabaseError("refused"); }; }},
        {"after the placeholder post", true,
         [](TDataMod &dm) { dm.TableEmp->AfterPost = [](TTable &) { throw DatabaseError("after the write"); }; }},
        {"re-edit of the placeholder", true,
         [](TDataMod &dm) {
             dm.TableEmp->AfterPost = [&dm](TTable &) {
                 dm.TableEmp->BeforeEdit = [](TTable &) { throw DatabaseError("no edit"); };
             };
         }},
        {"controls of the open add", true,
         [this](TDataMod &) {
             EmployeeEditHooks.updateMainControls = [this](bool editing) {
                 controlCalls_.push_back(editing);
                 if (editing) throw std::runtime_error("controls");
             };
         }},
        {"notebook page of the open add", true,
         [](TDataMod &) { EmployeeEditHooks.showPhonePage = [] { throw std::runtime_error("page"); }; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setMaster({{"EmpNext", 7}, {"DefHour", 8}, {"DefMinute", 30}});
        TDataMod &dm = openAsAdministrator();
        c.arrange(dm);
        EXPECT_ANY_THROW(AddEmployee());
        EXPECT_FALSE(dm.FAddingNew);
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
        EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
        EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
        EXPECT_TRUE(storedColumn(kEmployeeTable, "Key", "EmpKey").isEmpty()) << "the placeholder row stayed";
        EXPECT_EQ(storedMaster("EmpNext"), c.placeholderWritten ? 8 : 7);
        EXPECT_TRUE(otherClientTakesTheMaster());
        if (!controlCalls_.empty()) {
            EXPECT_FALSE(controlCalls_.back());
        }
        restart();
    }
}

TEST_P(EmployeeEdit, ACancelRestoresPhonesAndMembershipsFieldForField) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    ASSERT_TRUE(findKey(dm, 1));
    const auto phonesBefore = storedPhones();
    const auto membershipsBefore = storedMemberships();
    BeginEmployeeEdit(true);
    EXPECT_TRUE(SnapshotsTaken());
    EXPECT_EQ(PhoneSnapshot(), phonesBefore);
    EXPECT_EQ(MembershipSnapshot(), membershipsBefore);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit);

    // Rows added, changed and deleted meanwhile, each posted at once.
    addPhone(dm, "Home", "300");
    dm.TablePhone->First();
    dm.TablePhone->Edit();
    dm.TablePhonePhoneNum->SetAsString("999");
    dm.TablePhone->Post();
    dm.TableEmpGroup->First();
    dm.TableEmpGroup->Delete();
    addMembership(dm, 3);
    ASSERT_NE(storedPhones(), phonesBefore);

    CancelEmployeeEdit();
    EXPECT_EQ(storedPhones(), phonesBefore);
    EXPECT_EQ(storedMemberships(), membershipsBefore);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_FALSE(SnapshotsTaken());
    EXPECT_TRUE(PhoneSnapshot().empty());
    EXPECT_EQ(dm.TablePhone->RecordCount(), 2);
}

// An edit that took no snapshots (the own record's edit of the Your Status dialog, ended by the close
// query) keeps the employee's rows when it is cancelled.
TEST_P(EmployeeEdit, ACancelWithoutSnapshotsKeepsTheDetailRows) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    const auto phones = storedPhones();
    const auto memberships = storedMemberships();
    EditEmployeeRecord();
    CancelEmployeeEdit();
    EXPECT_EQ(storedPhones(), phones);
    EXPECT_EQ(storedMemberships(), memberships);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);

    // The same after a full edit that ended: its snapshots are gone with it.
    BeginEmployeeEdit(true);
    SaveEmployeeEdit();
    EditEmployeeRecord();
    dm.TablePhone->First();
    dm.TablePhone->Delete();  // a row change the snapshot-less cancel must not turn into a restore
    CancelEmployeeEdit();
    EXPECT_EQ(storedPhones().size(), phones.size() - 1);
}

// A failure while the snapshots are taken closes the edit again: no lock stays, the own status runs again,
// and no partial snapshot is left for a cancel.
TEST_P(EmployeeEdit, AFailedBeginUndoesItself) {
    seedAnnWithDetails();
    TDataMod &dm = openAs(1);
    EmployeeEditHooks.buildGroupTabs = [] { throw DatabaseError("tabs"); };
    EXPECT_THROW(BeginEmployeeEdit(true), DatabaseError);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    EXPECT_FALSE(SnapshotsTaken());
    EXPECT_TRUE(MembershipSnapshot().empty());
    EXPECT_EQ(presence_, (QStringList{"unload", "unregister", "hide", "load", "show", "register"}));
    EXPECT_EQ(controlCalls_, (std::vector<bool>{true, false}));
    EXPECT_TRUE(otherClientEditsEmployee(1)) << "the record lock stayed";

    resetHooks();
    dm_.reset();
    TDataMod &admin = openAsAdministrator();
    EmployeeEditHooks.buildGroupTabs = [] { throw DatabaseError("tabs"); };
    EXPECT_THROW(BeginEmployeeEdit(true), DatabaseError);
    EXPECT_EQ(admin.TableMaster->State(), dsBrowse);
    EXPECT_TRUE(otherClientTakesTheMaster());
    const auto phones = storedPhones();
    EditEmployeeRecord();
    CancelEmployeeEdit();
    EXPECT_EQ(storedPhones(), phones);
}

// An employee's own edit holds no master lock, so another client may delete a group meanwhile: the cancel
// does not bring its membership back.
TEST_P(EmployeeEdit, ACancelDoesNotBringBackADeletedGroupsMembership) {
    seedAnnWithDetails();
    TDataMod &dm = openAs(1);
    BeginEmployeeEdit(false);
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    ASSERT_EQ(MembershipSnapshot().size(), 2u);
    auto other = secondConnection();
    deleteGroupElsewhere(*other, 2);
    CancelEmployeeEdit();
    EXPECT_EQ(storedMemberships(), (std::vector<MembershipSnapshotEntry>{{1, 1}}));
}

// A cancel that fails half-way (another client holds a phone row) takes nothing back: the detail rows
// stay as they were, the edit stays open with its controls enabled, and the cancel succeeds when tried again.
TEST_P(EmployeeEdit, AFailedCancelChangesNothingAndCanBeTriedAgain) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    const auto phones = storedPhones();
    BeginEmployeeEdit(true);
    addPhone(dm, "Home", "300");
    const auto changed = storedPhones();
    auto other = secondConnection();
    auto holder = lockLastPhoneElsewhere(*other);
    EXPECT_THROW(CancelEmployeeEdit(), RecordLockedError);
    EXPECT_EQ(storedPhones(), changed) << "part of the delete and reinsert reached the server";
    EXPECT_EQ(dm.TableEmp->State(), dsEdit);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit);
    EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
    EXPECT_TRUE(SnapshotsTaken());
    EXPECT_EQ(dm.TablePhone->RecordCount(), 3) << "the phone list shows what the server holds";
    holder->Cancel();
    CancelEmployeeEdit();
    EXPECT_EQ(storedPhones(), phones);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
}

// Whichever master post fails, at a save or at a cancel, the office-wide lock is let go and the error
// travels on; the employee edit itself is over.
TEST_P(EmployeeEdit, AFailedMasterPostReleasesTheOfficeWideLock) {
    for (const bool save : {true, false}) {
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(std::string(save ? "save" : "cancel") + (adding ? " of an add" : " of an edit"));
            seedAnnWithDetails();
            TDataMod &dm = openAsAdministrator();
            if (adding) {
                AddEmployee();
                dm.TableEmpEmpFirstName->SetAsString("New");
                dm.TableEmpEmpLastName->SetAsString("Person");
            } else {
                BeginEmployeeEdit(true);
                dm.EditMaster();  // the mail switch during the edit stays pending in the master record
                dm.TableMasterMailEnabled->SetAsBoolean(true);
                dm.PostMaster();
            }
            dm.TableMaster->BeforePost = [](TTable &) { throw DatabaseError("master refused"); };
            EXPECT_THROW(save ? SaveEmployeeEdit() : CancelEmployeeEdit(), DatabaseError);
            EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
            EXPECT_TRUE(otherClientTakesTheMaster());
            EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
            EXPECT_FALSE(dm.FAddingNew);
            EXPECT_FALSE(SnapshotsTaken());
            EXPECT_EQ(controlCalls_.back(), false);
            restart();
        }
    }
}

// The mail switch toggled during an administrator's edit is stored also when the edit is cancelled.
TEST_P(EmployeeEdit, PendingMasterChangesArePostedAtTheCancel) {
    seedAnnWithDetails();
    TDataMod &dm = openAsAdministrator();
    BeginEmployeeEdit(true);
    dm.EditMaster();
    dm.TableMasterMailEnabled->SetAsBoolean(true);
    dm.PostMaster();
    EXPECT_EQ(storedMaster("MailEnabled"), false);
    CancelEmployeeEdit();
    EXPECT_EQ(storedMaster("MailEnabled"), true);
}

TEST_P(EmployeeEdit, ADeleteRemovesTheEmployeeWithPhonesAndMemberships) {
    seedAnnWithDetails();
    insertRows(kEmployeeTable, {employee(2, "Bob", "Day", "In", kNow, 0)});
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 2}, {"PhoneType", "Office"}, {"PhoneNum", "777"}}});
    TDataMod &dm = openAsAdministrator();
    ASSERT_TRUE(findKey(dm, 1));
    DeleteEmployee();
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{2});
    EXPECT_EQ(storedPhones(), (std::vector<PhoneSnapshotEntry>{{2, "Office", "777"}}));
    EXPECT_TRUE(storedMemberships().empty());
    EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
    EXPECT_EQ(tabsBuilt_, 1);
    EXPECT_TRUE(otherClientTakesTheMaster());
}

// A delete that fails at any of its steps leaves the employee, the details and the locks as they were.
TEST_P(EmployeeEdit, AFailedDeleteChangesNothing) {
    struct Case {
        const char *what;
        std::function<std::unique_ptr<TTable>(TDatabase &)> holdElsewhere;
        bool locked;
    };
    const Case cases[] = {
        {"the employee edited elsewhere", [this](TDatabase &db) { return editEmployeeElsewhere(db, 1); }, true},
        {"a membership held elsewhere", [this](TDatabase &db) { return lockLastMembershipElsewhere(db); }, true},
        {"the record refused", [](TDatabase &) { return std::unique_ptr<TTable>(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seedAnnWithDetails();
        TDataMod &dm = openAsAdministrator();
        ASSERT_TRUE(findKey(dm, 1));
        const auto phones = storedPhones();
        const auto memberships = storedMemberships();
        auto other = secondConnection();
        auto holder = c.holdElsewhere(*other);
        if (!c.locked) dm.TableEmp->BeforeDelete = [](TTable &) { throw DatabaseError("refused"); };
        EXPECT_THROW(DeleteEmployee(), DatabaseError);
        EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{1});
        EXPECT_EQ(storedPhones(), phones);
        EXPECT_EQ(storedMemberships(), memberships);
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
        EXPECT_EQ(dm.TablePhone->RecordCount(), 2);
        EXPECT_EQ(dm.TableEmpGroup->RecordCount(), 2);
        EXPECT_FALSE(dm.TableEmp->ControlsDisabled());
        EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
        holder.reset();
        EXPECT_TRUE(otherClientTakesTheMaster());
        other.reset();
        restart();
    }
}

// A counter found at or below a key in use (set back by hand) is raised past the highest key before its
// key is handed out, for an employee and for a group; one past them is used as it stands.
TEST_P(EmployeeEdit, ACounterSetBackBelowAKeyInUseIsRaisedBeforeItsKeyIsHandedOut) {
    struct Case {
        int empNext, grpNext;  // as stored
        int empKey, groupKey;  // handed out
    };
    const Case cases[] = {{1, 1, 6, 4}, {5, 3, 6, 4}, {-3, 0, 6, 4}, {9, 8, 9, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "EmpNext " << c.empNext << ", GrpNext " << c.grpNext);
        seedAnnWithDetails();
        insertRows(kEmployeeTable, {employee(5, "Bob", "Hall", "In", kNow, 5)});
        setMaster({{"EmpNext", c.empNext}, {"GrpNext", c.grpNext}});
        TDataMod &dm = openAsAdministrator();
        AddEmployee();
        EXPECT_EQ(dm.TableEmpEmpKey->AsInteger(), c.empKey);
        EXPECT_EQ(storedMaster("EmpNext"), c.empKey + 1);
        dm.TableEmpEmpFirstName->SetAsString("Di");
        dm.TableEmpEmpLastName->SetAsString("Fox");
        SaveEmployeeEdit();
        EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), (QVariantList{1, 5, c.empKey}));
        dm.TableGroupName->Insert();
        EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), c.groupKey);
        dm.TableGroupName->Cancel();
        EXPECT_EQ(storedMaster("GrpNext"), c.groupKey + 1);
        restart();
    }
}

// Placeholders that clients lost during their adds left, with the phones and memberships those adds had
// stored: the next add, under the master lock, removes them; one whose row another client holds stays whole.
TEST_P(EmployeeEdit, AnAddRemovesLeftoverPlaceholdersButNotOneHeldElsewhere) {
    seedAnnWithDetails();
    const QVariantMap placeholder{{"EmpFirstName", kPlaceholderFirstName}, {"EmpLastName", kPlaceholderLastName}};
    insertRows(kEmployeeTable, {employee(6, "", "", "New", kNow, 0, placeholder),
                                employee(7, "", "", "New", kNow, 0, placeholder),
                                employee(8, "", "", "New", kNow, 0, placeholder),
                                // Named like one, but no longer new: an employee someone saved so.
                                employee(9, "", "", "In", kNow, 9, placeholder)});
    insertRows(kPhoneTable, {{{"PhoneEmpKey", 6}, {"PhoneType", "Office"}, {"PhoneNum", "600"}},
                             {{"PhoneEmpKey", 7}, {"PhoneType", "Office"}, {"PhoneNum", "700"}},
                             {{"PhoneEmpKey", 8}, {"PhoneType", "Home"}, {"PhoneNum", "800"}}});
    insertRows(kEmpGroupTable, {{{"EmpKey", 6}, {"GroupKey", 3}}, {{"EmpKey", 7}, {"GroupKey", 1}}});
    setMaster({{"EmpNext", 10}});
    TDataMod &dm = openAsAdministrator();
    auto other = secondConnection();
    auto held = editEmployeeElsewhere(*other, 7);

    AddEmployee();
    EXPECT_EQ(dm.TableEmpEmpKey->AsInteger(), 10);
    dm.TableEmpEmpFirstName->SetAsString("Di");
    dm.TableEmpEmpLastName->SetAsString("Fox");
    SaveEmployeeEdit();
    EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), (QVariantList{1, 7, 9, 10}));
    EXPECT_EQ(storedPhones(), (std::vector<PhoneSnapshotEntry>{{1, "Mobile", "200"}, {1, "Office", "100"}, {7, "Office", "700"}}));
    EXPECT_EQ(storedMemberships(), (std::vector<MembershipSnapshotEntry>{{1, 1}, {1, 2}, {7, 1}}));
    EXPECT_FALSE(findKey(dm, 6)) << "the board no longer shows the removed rows";
    EXPECT_FALSE(findKey(dm, 8));
    held->Cancel();
}

// Keys at the top of the integer range: the last one a counter can be raised past is handed out, and then
// the add of an employee or a group is refused with a sentence, the counter and the master lock as before.
TEST_P(EmployeeEdit, NoKeyIsHandedOutThatItsCounterCannotBeRaisedPast) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int highestInUse;  // employee and group key already in the tables
        int counter;       // EmpNext and GrpNext as stored
        int handedOut;     // 0: refused
    };
    const Case cases[] = {{kMax - 2, 1, kMax - 1}, {kMax - 1, 1, 0}, {kMax, 1, 0}, {1, kMax - 1, kMax - 1}, {1, kMax, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "highest " << c.highestInUse << ", counter " << c.counter);
        insertRows(kEmployeeTable, {employee(c.highestInUse, "Ann", "Lee", "In", kNow, 1)});
        insertRows(kGroupTable, {{{"GroupName", "Sales"}, {"GroupKey", c.highestInUse}}});
        setMaster({{"EmpNext", c.counter}, {"GrpNext", c.counter}});
        TDataMod &dm = openAsAdministrator();
        if (c.handedOut) {
            AddEmployee();
            EXPECT_EQ(dm.TableEmpEmpKey->AsInteger(), c.handedOut);
            CancelEmployeeEdit();
            dm.TableGroupName->Insert();
            EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), c.handedOut);
            dm.TableGroupName->Cancel();
            EXPECT_EQ(storedMaster("EmpNext"), kMax);
            EXPECT_EQ(storedMaster("GrpNext"), kMax);
        } else {
            struct Refused {
                const char *what;
                std::function<void()> add;
                QString sentence;
            } refused[] = {
                {"employee", [] { AddEmployee(); }, "Every employee key is in use: no new employee can be added."},
                {"group", [&] { dm.TableGroupName->Insert(); }, "Every group key is in use: no new group can be added."},
            };
            for (const Refused &r : refused) {
                SCOPED_TRACE(r.what);
                try {
                    r.add();
                    ADD_FAILURE() << "a key was handed out";
                } catch (const DatabaseError &e) {
                    EXPECT_EQ(e.message(), r.sentence);
                }
                EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
                EXPECT_EQ(dm.TableGroupName->State(), dsBrowse);
                EXPECT_EQ(dm.TableMaster->State(), dsBrowse);
                EXPECT_FALSE(dm.FAddingNew);
            }
            EXPECT_EQ(storedMaster("EmpNext"), c.counter);
            EXPECT_EQ(storedMaster("GrpNext"), c.counter);
            EXPECT_TRUE(otherClientTakesTheMaster());
        }
        EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{c.highestInUse});
        restart();
    }
}

// A group key taken while this client holds the master for longer reaches the server at once; the master
// stays in edit state under the lock.
TEST_P(EmployeeEdit, AGroupKeyTakenUnderAHeldMasterIsWrittenAtOnce) {
    setMaster({{"GrpNext", 4}});
    TDataMod &dm = openAsAdministrator();
    dm.TableMaster->Edit();
    dm.TableGroupName->Insert();
    EXPECT_EQ(dm.TableGroupNameGroupKey->AsInteger(), 4);
    EXPECT_EQ(dm.TableMaster->State(), dsEdit);
    EXPECT_EQ(storedMaster("GrpNext"), 5);
    EXPECT_FALSE(otherClientTakesTheMaster());
    dm.TableGroupName->Cancel();
    dm.TableMaster->Cancel();
    EXPECT_EQ(storedMaster("GrpNext"), 5);
}

// The own record's edit pauses the activity library, the own hot keys and the tray menu; the save takes all
// six keys afresh, and a refused key opens the Hotkeys dialog and keeps the edit open for another try.
TEST_P(EmployeeEdit, TheOwnRecordsEditPausesAndResumesTheOwnStatus) {
    seedAnnWithDetails();
    TDataMod &dm = openAs(1);
    bool refuse = true;
    PresenceHooks.registerHotKeys = [&] {
        presence_ << "register";
        return !refuse;
    };
    BeginEmployeeEdit(true);
    EXPECT_EQ(presence_, (QStringList{"unload", "unregister", "hide"}));
    presence_.clear();
    SaveEmployeeEdit();
    EXPECT_EQ(presence_, (QStringList{"unregister", "register", "hotkeys dialog"}));
    EXPECT_EQ(dm.TableEmp->State(), dsEdit);
    presence_.clear();
    refuse = false;
    SaveEmployeeEdit();
    EXPECT_EQ(presence_, (QStringList{"unregister", "register", "load", "show"}));
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);

    // Another employee's record, by a privileged employee: the own hot keys stay.
    insertRows(kEmployeeTable, {employee(2, "Bob", "Day", "In", kNow, 0)});
    dm.TableEmp->Refresh();
    ASSERT_TRUE(findKey(dm, 2));
    presence_.clear();
    BeginEmployeeEdit(true);
    CancelEmployeeEdit();
    EXPECT_EQ(presence_, (QStringList{"unload", "hide", "load", "show"}));

    // Without a Hotkeys dialog to send it to, a refused key does not leave the own record unsavable.
    ASSERT_TRUE(findKey(dm, 1));
    PresenceHooks.editHotKeys = nullptr;
    refuse = true;
    BeginEmployeeEdit(true);
    presence_.clear();
    SaveEmployeeEdit();
    EXPECT_EQ(presence_, (QStringList{"unregister", "register", "load", "show"}));
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
}

// The rows a detail table shows now, as the snapshot entries they would give.
std::vector<PhoneSnapshotEntry> phonesShown(TDataMod &dm) {
    std::vector<PhoneSnapshotEntry> rows;
    for (int i = 0; i < dm.TablePhone->ShownRecordCount(); ++i)
        rows.push_back({dm.TablePhone->ValueAt(i, *dm.TablePhonePhoneEmpKey).toInt(),
                        dm.TablePhone->TextAt(i, *dm.TablePhonePhoneType), dm.TablePhone->TextAt(i, *dm.TablePhonePhoneNum)});
    return rows;
}
std::vector<MembershipSnapshotEntry> membershipsShown(TDataMod &dm) {
    std::vector<MembershipSnapshotEntry> rows;
    for (int i = 0; i < dm.TableEmpGroup->ShownRecordCount(); ++i)
        rows.push_back({dm.TableEmpGroup->ValueAt(i, *dm.TableEmpGroupEmpKey).toInt(),
                        dm.TableEmpGroup->ValueAt(i, *dm.TableEmpGroupGroupKey).toInt()});
    return rows;
}

// As a click on the employee's row of the board.
void clickOnBoard(TDataMod &dm, int key) {
    for (int i = 0; i < dm.TableEmp->ShownRecordCount(); ++i)
        if (dm.TableEmp->ValueAt(i, *dm.TableEmpEmpKey).toInt() == key) return dm.TableEmp->MoveToShown(i);
    FAIL() << "no row of employee " << key;
}

// A phone or membership still open when the employee's Post is pressed is stored with the record, under
// that employee's key; the next employee's edit then starts from his own rows, and its cancel, or his
// delete, touches no row of the first one's.
TEST_P(EmployeeEdit, ARowOpenAtTheEmployeesPostIsStoredWithItAndTheNextEmployeeKeepsHisOwn) {
    struct Case {
        const char *what;
        bool membership;
        bool deleteNext;  // Delete in place of Edit, Cancel
    };
    const Case cases[] = {
        {"phone, then edit and cancel", false, false},
        {"phone, then delete", false, true},
        {"membership, then edit and cancel", true, false},
        {"membership, then delete", true, true},
    };
    const std::vector<PhoneSnapshotEntry> bobsPhones = {{2, "Office", "777"}};
    const std::vector<MembershipSnapshotEntry> bobsMemberships = {{2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seedAnnWithDetails();
        seedBobWithDetails();
        TDataMod &dm = openAsAdministrator();
        ASSERT_TRUE(findKey(dm, 1));
        BeginEmployeeEdit(true);
        if (c.membership) {
            dm.TableEmpGroup->Insert();
            ASSERT_EQ(dm.TableEmpGroupGroupKey->AsInteger(), 3) << "the group she is not in yet";
        } else {
            dm.TablePhone->Insert();
            ASSERT_EQ(dm.TablePhonePhoneType->AsString(), "Pager") << "the type she has no phone of";
            dm.TablePhonePhoneNum->SetAsString("300");
        }
        SaveEmployeeEdit();
        EXPECT_EQ(PendingDetail(), nullptr);
        const std::vector<PhoneSnapshotEntry> annsPhones =
            c.membership ? std::vector<PhoneSnapshotEntry>{{1, "Mobile", "200"}, {1, "Office", "100"}}
                         : std::vector<PhoneSnapshotEntry>{{1, "Mobile", "200"}, {1, "Office", "100"}, {1, "Pager", "300"}};
        const std::vector<MembershipSnapshotEntry> annsMemberships =
            c.membership ? std::vector<MembershipSnapshotEntry>{{1, 1}, {1, 2}, {1, 3}}
                         : std::vector<MembershipSnapshotEntry>{{1, 1}, {1, 2}};
        EXPECT_EQ(phonesShown(dm), annsPhones);
        EXPECT_EQ(membershipsShown(dm), annsMemberships);

        clickOnBoard(dm, 2);
        EXPECT_EQ(phonesShown(dm), bobsPhones);
        EXPECT_EQ(membershipsShown(dm), bobsMemberships);
        std::vector<PhoneSnapshotEntry> phonesAfter = annsPhones;
        std::vector<MembershipSnapshotEntry> membershipsAfter = annsMemberships;
        if (c.deleteNext) {
            DeleteEmployee();
            EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{1});
        } else {
            BeginEmployeeEdit(true);
            EXPECT_EQ(PhoneSnapshot(), bobsPhones);
            EXPECT_EQ(MembershipSnapshot(), bobsMemberships);
            CancelEmployeeEdit();
            phonesAfter.insert(phonesAfter.end(), bobsPhones.begin(), bobsPhones.end());
            membershipsAfter.insert(membershipsAfter.end(), bobsMemberships.begin(), bobsMemberships.end());
        }
        EXPECT_EQ(storedPhones(), phonesAfter);
        EXPECT_EQ(storedMemberships(), membershipsAfter);
        restart();
    }
}

// The employee's Post with a phone or membership open that cannot be stored: the save stops with a
// sentence naming the row, and the edit and the row stay open to be put right.
TEST_P(EmployeeEdit, ARowThatCannotBeStoredStopsTheSaveWithASentenceNamingIt) {
    struct Case {
        const char *what;
        std::function<void(TDataMod &)> open, putRight;
        const char *sentence;  // the start of the error's text
    };
    const Case cases[] = {
        {"a phone without a number", [](TDataMod &dm) { dm.TablePhone->Insert(); },
         [](TDataMod &dm) { dm.TablePhonePhoneNum->SetAsString("300"); },
         "The Pager phone was not saved. Field 'Number' must have a value."},
        {"a changed number without a type",
         [](TDataMod &dm) {
             dm.TablePhone->First();
             dm.TablePhone->Edit();
             dm.TablePhonePhoneNum->SetAsString("101");
             dm.TablePhonePhoneType->Clear();
         },
         [](TDataMod &dm) { dm.TablePhonePhoneType->SetAsString("Home"); },
         "The phone \"101\" was not saved. Field 'Type' must have a value."},
        {"a membership another workstation stored meanwhile",
         [this](TDataMod &dm) {
             dm.TableEmpGroup->Insert();
             auto other = secondConnection();
             insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 3}}}, other.get());
         },
         [](TDataMod &dm) { dm.TableEmpGroup->Cancel(); }, "The membership in the group \"Admin\" was not saved. "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seedAnnWithDetails();
        TDataMod &dm = openAsAdministrator();
        ASSERT_TRUE(findKey(dm, 1));
        BeginEmployeeEdit(true);
        dm.TableEmpEmpRemark->SetAsString("back at two");
        c.open(dm);
        zt::db::TTable *row = PendingDetail();
        ASSERT_NE(row, nullptr);
        const DataSetState state = row->State();
        try {
            SaveEmployeeEdit();
            ADD_FAILURE() << "saved";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().startsWith(c.sentence)) << error.message().toStdString();
        }
        EXPECT_EQ(dm.TableEmp->State(), dsEdit);
        EXPECT_EQ(row->State(), state);
        EXPECT_EQ(dm.TableMaster->State(), dsEdit);
        EXPECT_TRUE(SnapshotsTaken());
        EXPECT_NE(storedColumn(kEmployeeTable, "Key", "EmpRemark"), QVariantList{"back at two"});
        c.putRight(dm);
        SaveEmployeeEdit();
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
        EXPECT_EQ(PendingDetail(), nullptr);
        EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpRemark"), QVariantList{"back at two"});
        restart();
    }
}

// A phone or membership left open however it came about (here by the routine itself, outside an edit) is
// dropped by the employee's delete, which then deletes what the server holds.
TEST_P(EmployeeEdit, ADeleteDropsARowLeftOpen) {
    for (const bool membership : {false, true}) {
        SCOPED_TRACE(membership ? "membership" : "phone");
        seedAnnWithDetails();
        seedBobWithDetails();
        TDataMod &dm = openAsAdministrator();
        ASSERT_TRUE(findKey(dm, 1));
        if (membership) {
            dm.TableEmpGroup->Insert();
            auto other = secondConnection();
            insertRows(kEmpGroupTable, {{{"EmpKey", 1}, {"GroupKey", 3}}}, other.get());
        } else {
            dm.TablePhone->Insert();  // no number: it could not be stored
        }
        DeleteEmployee();
        EXPECT_EQ(PendingDetail(), nullptr);
        EXPECT_EQ(storedColumn(kEmployeeTable, "Key", "EmpKey"), QVariantList{2});
        EXPECT_EQ(storedPhones(), (std::vector<PhoneSnapshotEntry>{{2, "Office", "777"}}));
        EXPECT_EQ(storedMemberships(), (std::vector<MembershipSnapshotEntry>{{2, 3}}));
        restart();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EmployeeEdit, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace zt::testing
