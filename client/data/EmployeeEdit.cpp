#include "data/EmployeeEdit.h"

#include "accounts/PasswordCoder.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "data/LeftoverPlaceholders.h"
#include "data/ErrorTexts.h"
#include "data/SavedPlace.h"
#include "data/UndoStep.h"
#include "status/BoardTexts.h"
#include "status/PresenceHooks.h"
#include "status/StatusRules.h"

#include <exception>
#include <set>

using namespace zt::db;

TEmployeeEditHooks EmployeeEditHooks;

namespace {

std::vector<PhoneSnapshotEntry> g_phones;
std::vector<MembershipSnapshotEntry> g_memberships;
bool g_snapshotsTaken = false;  // set only once both snapshots are complete

void runHook(const std::function<void()> &hook) {
    if (hook) hook();
}

void updateMainControls(bool editing) {
    if (EmployeeEditHooks.updateMainControls) EmployeeEditHooks.updateMainControls(editing);
}


void discardSnapshots() {
    g_snapshotsTaken = false;
    std::vector<PhoneSnapshotEntry>().swap(g_phones);
    std::vector<MembershipSnapshotEntry>().swap(g_memberships);
}

bool employeeLoggedOn() { return DataMod->FUserKey > 0; }

bool currentIsOwn() {
    const TDataMod &d = *DataMod;
    return !d.TableEmp->IsEmpty() && d.TableEmpEmpKey->AsInteger() == d.FUserKey;
}

// The second half of EditEmployeeRecord: the administrator and nobody have neither hooks nor hot keys.
void pauseOwnStatus() {
    if (!employeeLoggedOn()) return;
    UnloadIdleHooks();
    if (currentIsOwn()) UnregisterHotKeys();
    HideTrayStatusMenu();
}

void takePhoneSnapshot() {
    TDataMod &d = *DataMod;
    d.TablePhone->Refresh();
    if (d.TablePhone->IsEmpty()) return;
    SavedPlace place(*d.TablePhone);
    for (d.TablePhone->First(); !d.TablePhone->Eof(); d.TablePhone->Next())
        g_phones.push_back({d.TablePhonePhoneEmpKey->AsInteger(), d.TablePhonePhoneType->AsString(),
                            d.TablePhonePhoneNum->AsString()});
}

void takeMembershipSnapshot() {
    TDataMod &d = *DataMod;
    if (d.TableEmpGroup->IsEmpty()) return;
    SavedPlace place(*d.TableEmpGroup);
    for (d.TableEmpGroup->First(); !d.TableEmpGroup->Eof(); d.TableEmpGroup->Next())
        g_memberships.push_back({d.TableEmpGroupEmpKey->AsInteger(), d.TableEmpGroupGroupKey->AsInteger()});
}

bool pending(const TTable &table) { return table.State() == dsInsert || table.State() == dsEdit; }

// The open row as the user sees it on its page.
QString pendingRowName(const TTable &table) {
    const TDataMod &d = *DataMod;
    if (&table == d.TableEmpGroup) {
        const QString group = d.TableEmpGroupGroupName->AsString();
        return group.isEmpty() ? QStringLiteral("The membership")
                               : QStringLiteral("The membership in the group \"%1\"").arg(group);
    }
    const QString type = d.TablePhonePhoneType->AsString(), number = d.TablePhonePhoneNum->AsString();
    const QString phone = type.isEmpty() ? QStringLiteral("The phone") : QStringLiteral("The %1 phone").arg(type);
    return number.isEmpty() ? phone : phone + QStringLiteral(" \"%1\"").arg(number);
}

// The group keys the server holds now (inside the caller's transaction).
std::set<int> storedGroupKeys() {
    TTable groups(DataMod->TableEmp->Database());
    groups.SetTableName(kGroupTable);
    groups.SetReadOnly(true);
    TField *key = groups.AddField(QStringLiteral("GroupKey"), FieldType::Integer);
    groups.Open();
    std::set<int> keys;
    for (groups.First(); !groups.Eof(); groups.Next()) keys.insert(key->AsInteger());
    return keys;
}

// The snapshots put back, last entry first; memberships of groups deleted meanwhile stay away.
void restorePhones() {
    TDataMod &d = *DataMod;
    for (auto it = g_phones.rbegin(); it != g_phones.rend(); ++it) {
        d.TablePhone->Insert();
        d.TablePhonePhoneEmpKey->SetAsInteger(it->phoneEmpKey);
        d.TablePhonePhoneType->SetAsString(it->phoneType);
        d.TablePhonePhoneNum->SetAsString(it->phoneNum);
        d.TablePhone->Post();
    }
}

void restoreMemberships() {
    TDataMod &d = *DataMod;
    if (g_memberships.empty()) return;
    const std::set<int> groups = storedGroupKeys();
    for (auto it = g_memberships.rbegin(); it != g_memberships.rend(); ++it) {
        if (!groups.contains(it->groupKey)) continue;
        d.TableEmpGroup->Insert();
        d.TableEmpGroupEmpKey->SetAsInteger(it->empKey);
        d.TableEmpGroupGroupKey->SetAsInteger(it->groupKey);
        d.TableEmpGroup->Post();
    }
}

// Ends the master lock at the end of an edit or add: pending master changes are posted, and a post that
// fails still lets go of the office-wide lock.
void endMasterLock(bool adding) {
    TTable &master = *DataMod->TableMaster;
    if (master.State() != dsEdit) return;
    if (!adding && !master.Modified()) {
        master.Cancel();
        return;
    }
    try {
        master.Post();
    } catch (...) {
        UndoStep([&] { master.Cancel(); });
        throw;
    }
}

// The arrival time a new employee starts with; stored parts out of range raise.
zt::datetime::TDateTime defaultArrivalTime() {
    const TDataMod &d = *DataMod;
    return zt::datetime::EncodeTimeChecked(d.TableMasterDefHour->AsInteger(), d.TableMasterDefMinute->AsInteger());
}

}  // namespace

const std::vector<PhoneSnapshotEntry> &PhoneSnapshot() { return g_phones; }
const std::vector<MembershipSnapshotEntry> &MembershipSnapshot() { return g_memberships; }
bool SnapshotsTaken() { return g_snapshotsTaken; }

void DeleteAllRecords(TTable &dataSet) {
    dataSet.First();
    while (!dataSet.Eof()) dataSet.Delete();
}

void EditEmployeeRow() { DataMod->TableEmp->Edit(); }

void PostEmployeeRow() { DataMod->TableEmp->Post(); }

void EditEmployeeRecord() {
    EditEmployeeRow();
    pauseOwnStatus();
}

void PostEmployeeRecord(QObject *ownerForm) {
    const TDataMod &d = *DataMod;
    if (currentIsOwn()) {
        // Keys that an earlier, refused attempt took are let go, so that all six are taken afresh.
        UnregisterHotKeys();
        // A refused key sends the user to the Hotkeys dialog; without that dialog the record is saved
        // anyway, after the refusal was told, rather than left unsavable.
        if (!RegisterHotKeys() && CanEditHotKeys()) {
            EditHotKeys(ownerForm, true);
            return;
        }
    }
    PostEmployeeRow();
    if (!d.FAddingNew && employeeLoggedOn()) {
        LoadIdleHooks();
        ShowTrayStatusMenu();
    }
}

void AfterEmployeeEdit() {
    if (!employeeLoggedOn()) return;
    LoadIdleHooks();
    ShowTrayStatusMenu();
    if (currentIsOwn()) RegisterHotKeys();
}

TTable *PendingDetail() {
    const TDataMod &d = *DataMod;
    for (TTable *table : {d.TablePhone, d.TableEmpGroup})
        if (pending(*table)) return table;
    return nullptr;
}

void PostPendingDetails() {
    const TDataMod &d = *DataMod;
    for (TTable *table : {d.TablePhone, d.TableEmpGroup}) {
        if (!pending(*table)) continue;
        try {
            table->Post();
        } catch (const DatabaseError &error) {
            // A row that was written, or a lost connection, is told in the layer's own words.
            if (!pending(*table) || error.connectionLost()) throw;
            throw DatabaseError(pendingRowName(*table) + QStringLiteral(" was not saved. ") + ErrorBoxText(error, false));
        }
    }
}

void CancelPendingDetails() {
    const TDataMod &d = *DataMod;
    for (TTable *table : {d.TablePhone, d.TableEmpGroup})
        if (pending(*table)) table->Cancel();
}

void BeginEmployeeEdit(bool showAll) {
    TDataMod &d = *DataMod;
    if (showAll) runHook(EmployeeEditHooks.showAllEmployees);
    const bool takeMaster = d.FUserKey == 0 && d.TableMaster->State() != dsEdit;
    if (takeMaster) d.TableMaster->Edit();
    discardSnapshots();
    try {
        EditEmployeeRow();
    } catch (...) {
        if (takeMaster) UndoStep([&] { d.TableMaster->Cancel(); });
        throw;
    }
    try {
        pauseOwnStatus();
        updateMainControls(true);
        takePhoneSnapshot();
        d.TableGroupName->Refresh();
        d.TableEmpGroup->Refresh();
        runHook(EmployeeEditHooks.buildGroupTabs);
        takeMembershipSnapshot();
        g_snapshotsTaken = true;
    } catch (...) {
        // A half-open edit would let a later cancel restore from partial snapshots.
        UndoStep([&] { d.TableEmp->Cancel(); });
        if (takeMaster) UndoStep([&] { d.TableMaster->Cancel(); });
        UndoStep([] { AfterEmployeeEdit(); });
        UndoStep([] { updateMainControls(false); });
        discardSnapshots();
        throw;
    }
}

void AddEmployee() {
    TDataMod &d = *DataMod;
    TTable &master = *d.TableMaster;
    master.Edit();
    int key = 0;
    // The raised counter reaches the server now, while the lock stays held for the whole add: whatever step
    // this client dies at, the counter is past every key in use.
    try {
        // No other add is open while this client holds the master lock: a placeholder row now is one that a
        // client lost during its add left behind.
        if (RemoveLeftoverPlaceholders(*master.Database()) > 0) d.TableEmp->Refresh();
        key = FreeKey(*master.Database(), d.TableMasterEmpNext->AsInteger(), kEmployeeTable,
                      d.TableEmpEmpKey->FieldName());
        d.TableMasterEmpNext->SetAsInteger(key + 1);
        master.WriteField(*d.TableMasterEmpNext);
    } catch (...) {
        UndoStep([&] { master.Cancel(); });
        throw;
    }
    // Before anything of the add reached the server the key is free again.
    auto giveBackKey = [&] {
        d.TableMasterEmpNext->SetAsInteger(key);
        master.WriteField(*d.TableMasterEmpNext);
    };

    bool posting = false;
    try {
        runHook(EmployeeEditHooks.showAllEmployees);
        d.DisableEmpControls();
        try {
            d.TableEmp->Insert();
            d.TableEmpEmpKey->SetAsInteger(key);
            d.TableEmpEmpFirstName->SetAsString(kPlaceholderFirstName);
            d.TableEmpEmpLastName->SetAsString(kPlaceholderLastName);
            d.TableEmpEmpStatus->SetAsString(status::kNew);
            d.ApplyStatusDefaults(status::kNew, false, false);
            d.TableEmpEmpBreakDuration->SetAsInteger(d.TableMasterDefBreak->AsInteger());
            d.TableEmpEmpLunchDuration->SetAsInteger(d.TableMasterDefLunch->AsInteger());
            d.TableEmpEmpIdleTime->SetAsInteger(d.TableMasterDefIdleTime->AsInteger());
            d.TableEmpEmpArrivalTime->SetAsDateTime(defaultArrivalTime());
            posting = true;
            d.TableEmp->Post();
        } catch (...) {
            d.EnableEmpControls();
            throw;
        }
    } catch (...) {
        // A post that wrote the row leaves the table in browse state: that row is undone below.
        if (!posting || d.TableEmp->State() == dsInsert) {
            UndoStep([&] { d.TableEmp->Cancel(); });
            UndoStep(giveBackKey);
            UndoStep([&] { master.Cancel(); });
            throw;
        }
        const std::exception_ptr failure = std::current_exception();
        UndoStep([&] { d.TableEmp->Delete(); });
        UndoStep([&] { master.Cancel(); });
        std::rethrow_exception(failure);
    }

    // The placeholder row exists at the server under the key, which is used up from now on.
    const TBookmark placeholder = d.TableEmp->GetBookmark();
    bool controlsDisabled = true;
    try {
        EditEmployeeRow();
        d.TableEmpEmpLastName->SetAsString(QString());
        d.TableEmpEmpFirstName->SetAsString(QString());
        d.TableEmpEmpMarkIdle->SetAsBoolean(d.TableMasterDefMarkIdle->AsBoolean());
        d.TableEmpEmpCanChangeStatus->SetAsBoolean(d.TableMasterDefCanChangeStatus->AsBoolean());
        d.TableEmpEmpAutoDesk->SetAsBoolean(d.TableMasterDefAutoDesk->AsBoolean());
        d.TableEmpEmpShowTime->SetAsBoolean(false);
        d.TableEmpEmpStartMin->SetAsBoolean(true);
        controlsDisabled = false;
        d.EnableEmpControls();
        updateMainControls(true);
        runHook(EmployeeEditHooks.showPhonePage);
        d.TableEmpEmpHotKeyHome->SetAsInteger(d.TableMasterHotKeyHome->AsInteger());
        d.TableEmpEmpHotKeyLunch->SetAsInteger(d.TableMasterHotKeyLunch->AsInteger());
        d.TableEmpEmpHotKeyIn->SetAsInteger(d.TableMasterHotKeyIn->AsInteger());
        d.TableEmpEmpHotKeyOut->SetAsInteger(d.TableMasterHotKeyOut->AsInteger());
        d.TableEmpEmpHotKeyDesk->SetAsInteger(d.TableMasterHotKeyDesk->AsInteger());
        d.TableEmpEmpHotKeyBreak->SetAsInteger(d.TableMasterHotKeyBreak->AsInteger());
        d.TableEmpEmpWorkDaysMask->SetAsInteger(d.TableMasterWorkDaysMask->AsInteger());
        d.TableEmpEmpPassword->SetAsString(EncodePassword(QString(), key));
        d.FAddingNew = true;
    } catch (...) {
        // Undone: the placeholder row removed, the lock released, the controls back to browsing.
        d.FAddingNew = false;
        UndoStep([&] { d.TableEmp->Cancel(); });
        UndoStep([&] {
            if (!d.TableEmp->BookmarkValid(placeholder)) return;
            d.TableEmp->GotoBookmark(placeholder);
            d.TableEmp->Delete();
        });
        if (controlsDisabled) UndoStep([&] { d.EnableEmpControls(); });
        UndoStep([&] { master.Cancel(); });
        UndoStep([] { updateMainControls(false); });
        throw;
    }
}

void SaveEmployeeEdit() {
    TDataMod &d = *DataMod;
    PostPendingDetails();
    runHook(EmployeeEditHooks.storeDurations);
    std::exception_ptr failure;
    try {
        PostEmployeeRecord(EmployeeEditHooks.ownerForm);
    } catch (...) {
        // Not written: the edit stays open for the user to correct. Written, the edit is over all the same.
        if (d.TableEmp->State() == dsEdit) throw;
        failure = std::current_exception();
    }
    if (d.TableEmp->State() == dsEdit) return;  // a hot key was refused
    const bool adding = d.FAddingNew;
    try {
        updateMainControls(false);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    d.FAddingNew = false;
    try {
        if (adding || d.FUserKey == 0) endMasterLock(adding);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    discardSnapshots();
    // The board's Office column looks the phones up in a list that is read again with the board: the
    // phones this edit posted show once the board is.
    try {
        d.TableEmp->Refresh();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

void CancelEmployeeEdit() {
    TDataMod &d = *DataMod;
    TDatabase &db = *d.TableEmp->Database();
    const bool adding = d.FAddingNew;
    // Only an add, or an edit whose snapshots were all taken, puts the detail rows back.
    const bool restore = adding || g_snapshotsTaken;
    const int placeholderKey = d.TableEmpEmpKey->AsInteger();
    std::exception_ptr failure;
    d.DisableEmpControls();
    try {
        CancelPendingDetails();
        if (restore) {
            db.StartTransaction();
            // What the server holds now is deleted: another client may have removed a row meanwhile.
            d.TablePhone->Refresh();
            DeleteAllRecords(*d.TablePhone);
            if (!adding) restorePhones();
            d.TableEmpGroup->Refresh();
            DeleteAllRecords(*d.TableEmpGroup);
            if (!adding) restoreMemberships();
            db.Commit();
        }
        if (adding) {
            d.TableEmp->Delete();
            d.FAddingNew = false;
        } else {
            d.TableEmp->Cancel();
        }
    } catch (...) {
        if (adding && d.TableEmp->State() == dsBrowse && d.TableEmpEmpKey->AsInteger() != placeholderKey) {
            // The placeholder is gone although its delete reported an error (the release of its lock, say):
            // the cancel is over, and a second try must not delete the row that is current now.
            d.FAddingNew = false;
            failure = std::current_exception();
        } else {
            // The edit stays open and the cancel can be tried again; the details show what the server holds.
            UndoStep([&] { db.Rollback(); });
            for (TTable *table : {d.TablePhone, d.TableEmpGroup}) {
                UndoStep([&] { table->Cancel(); });
                UndoStep([&] { table->Refresh(); });
            }
            UndoStep([&] { d.EnableEmpControls(); });
            throw;
        }
    }
    try {
        if (adding || d.FUserKey == 0) endMasterLock(adding);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    try {
        d.EnableEmpControls();
        AfterEmployeeEdit();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    try {
        updateMainControls(false);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    discardSnapshots();
    if (failure) std::rethrow_exception(failure);
}

void DeleteEmployee() {
    TDataMod &d = *DataMod;
    TDatabase &db = *d.TableEmp->Database();
    d.TableMaster->Edit();
    d.DisableEmpControls();
    try {
        d.TableEmp->Edit();
    } catch (...) {
        UndoStep([&] { d.EnableEmpControls(); });
        UndoStep([&] { d.TableMaster->Cancel(); });
        throw;
    }
    try {
        CancelPendingDetails();
        db.StartTransaction();
        d.TablePhone->Refresh();
        DeleteAllRecords(*d.TablePhone);
        d.TableGroupName->Refresh();
        d.TableEmpGroup->Refresh();
        DeleteAllRecords(*d.TableEmpGroup);
        d.TableEmp->Delete();
        db.Commit();
    } catch (...) {
        // Nothing of the delete stays: the record, its details and the locks as before.
        UndoStep([&] { db.Rollback(); });
        if (d.TableEmp->State() == dsEdit) UndoStep([&] { d.TableEmp->Cancel(); });
        else UndoStep([&] { d.TableEmp->Refresh(); });
        UndoStep([&] { d.TablePhone->Refresh(); });
        UndoStep([&] { d.TableEmpGroup->Refresh(); });
        UndoStep([&] { d.EnableEmpControls(); });
        UndoStep([&] { d.TableMaster->Cancel(); });
        throw;
    }
    d.EnableEmpControls();
    d.TableMaster->Cancel();
    runHook(EmployeeEditHooks.buildGroupTabs);
}
