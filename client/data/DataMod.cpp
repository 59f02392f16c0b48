/*
 * Holds the office database's tables, fields and data sources that the board and dialogs bind to,
 * and the rules that fill their calculated and default values. The constructor creates every table
 * with its fields, then opens them in a fixed order, reporting each opening through the
 * tableOpened callback; the first module built becomes the global DataMod. Table events come back
 * into member handlers: OnCalcFields builds the board's name, status, office, return and
 * last-changed texts, OnFilterRecord applies the status and group filters, and BeforeInsert
 * computes a default that AfterInsert writes into the new row through FNewKey or FNewHolidayDate.
 * Reactions in the windows go through the Hooks, and any hook left unset is skipped.
 */
#include "data/DataMod.h"

#include "accounts/PasswordCoder.h"
#include "data/DatabaseSchema.h"
#include "data/InsertDefaults.h"
#include "data/SavedPlace.h"
#include "settings/AppSettings.h"
#include "status/BoardTexts.h"
#include "status/StatusRules.h"

using namespace zt::db;
using zt::datetime::TDateTime;

// Set by the first TDataMod constructed and cleared only by that same module's destructor.
TDataMod *DataMod = nullptr;

namespace {

// Hooks are optional: an unset one is skipped, and ask treats it as false.
void call(const std::function<void()> &hook) {
    if (hook) hook();
}
bool ask(const std::function<bool()> &hook) { return hook && hook(); }

TField *field(TTable *table, const QString &name, FieldType type, int size = 0) {
    return table->AddField(name, type, size);
}

// A field as the board and the dialogs show it.
TField *shown(TField *f, const QString &label, std::optional<int> width = {}) {
    f->SetDisplayLabel(label);
    if (width) f->SetDisplayWidth(*width);
    return f;
}
TField *hidden(TField *f) {
    f->SetVisible(false);
    return f;
}
TField *required(TField *f) {
    f->SetRequired(true);
    return f;
}

// Brackets a run of field changes with beginUpdating and endUpdating; the destructor calls
// endUpdating even when the body throws.
class UpdatingGuard {
public:
    explicit UpdatingGuard(const TDataModHooks &hooks) : hooks_(hooks) { call(hooks_.beginUpdating); }
    ~UpdatingGuard() { call(hooks_.endUpdating); }
    UpdatingGuard(const UpdatingGuard &) = delete;
    UpdatingGuard &operator=(const UpdatingGuard &) = delete;

private:
    // Held by reference, so the hooks object must outlive the guard; ApplyStatusDefaults passes
    // the module's own Hooks member.
    const TDataModHooks &hooks_;
};

}  // namespace

TDataMod::TDataMod(TDatabase *database, QObject *parent, std::function<void(int)> tableOpened)
    : QObject(parent), database_(database), tableOpened_(std::move(tableOpened)) {
    setObjectName(QStringLiteral("DataMod"));
    // The fields must exist before openTables: BeforeOpen walks TableEmp's fields, and
    // OnCalcFields reads them as soon as rows arrive.
    createComponents();
    openTables();
    // Only the first module becomes the global; a second one works but cannot be reached through
    // DataMod.
    if (!DataMod) DataMod = this;
}

TDataMod::~TDataMod() {
    if (DataMod == this) DataMod = nullptr;
    // Details before the tables they hang on.
    for (TTable *table : {TableGroupName, TableGroupKey, TablePhone, TableEmpGroup, TableMaster, TableHoliday,
                          TableGroupEmp, TableEmp, TableEmpKey, TablePhoneCalc}) {
        // Each table is closed on its own, so one failing Close does not leave the rest open.
        try {
            table->Close();
        } catch (const std::exception &) {
            // A lost connection closes nothing more; the tables go with the module.
        }
    }
}

// Every table shares AfterOpen, which counts openings for the tableOpened callback.
TTable *TDataMod::newTable(const QString &objectName, const QString &tableName) {
    auto *table = new TTable(database_, this);
    table->setObjectName(objectName);
    table->SetTableName(tableName);
    table->AfterOpen = [this](TTable &t) { AfterOpen(t); };
    return table;
}

// Only DataSourceGroupKey is built with autoEdit on.
TDataSource *TDataMod::newDataSource(const QString &objectName, TTable *table, bool autoEdit) {
    auto *source = new TDataSource(this);
    source->setObjectName(objectName);
    source->SetDataSet(table);
    source->SetAutoEdit(autoEdit);
    return source;
}

// Tables are created before the ones that refer to them: TablePhoneCalc, TableEmpKey and
// TableGroupEmp before TableEmp adds them as lookup sources, TableGroupKey before TableEmpGroup's
// lookup field, and DataSourceEmp before the detail tables that use it as master.
void TDataMod::createComponents() {
    const FieldType S = FieldType::String, I = FieldType::Integer, B = FieldType::Boolean,
                    D = FieldType::DateTime, M = FieldType::Memo;

    // A read-only second view of phone, indexed by employee key and phone type, which OnCalcFields
    // searches for each row's office number.
    TablePhoneCalc = newTable(QStringLiteral("TablePhoneCalc"), QStringLiteral("phone"));
    TablePhoneCalc->SetIndexFieldNames(QStringLiteral("PhoneEmpKey;PhoneType"));
    TablePhoneCalc->SetReadOnly(true);
    TablePhoneCalcPhoneEmpKey = field(TablePhoneCalc, "PhoneEmpKey", I);
    TablePhoneCalcPhoneType = field(TablePhoneCalc, "PhoneType", S, 7);
    TablePhoneCalcPhoneNum = field(TablePhoneCalc, "PhoneNum", S, 19);

    // A read-only second view of employee in key order, searched to name the last updater without
    // moving TableEmp's cursor.
    TableEmpKey = newTable(QStringLiteral("TableEmpKey"), QStringLiteral("employee"));
    TableEmpKey->SetIndexName(QStringLiteral("Key"));
    TableEmpKey->SetReadOnly(true);
    TableEmpKeyEmpLastName = hidden(field(TableEmpKey, "EmpLastName", S, 15));
    TableEmpKeyEmpFirstName = hidden(field(TableEmpKey, "EmpFirstName", S, 11));
    TableEmpKeyEmpEMail = hidden(field(TableEmpKey, "EmpEMail", S, 79));
    TableEmpKeyEmpKey = field(TableEmpKey, "EmpKey", FieldType::AutoInc);
    TableEmpKeyEmpPassword = field(TableEmpKey, "EmpPassword", S, kStoredPasswordSize);

    TableEmp = newTable(QStringLiteral("TableEmp"), QStringLiteral("employee"));
    // Starts in first-name order; BeforeOpen then applies the saved sort order.
    TableEmp->SetIndexName(kEmpIndexFirstName);
    // Filtered, so every row passes through OnFilterRecord's status and group filters.
    TableEmp->SetFiltered(true);
    TableEmp->BeforeOpen = [this](TTable &t) { BeforeOpen(t); };
    TableEmp->OnCalcFields = [this](TTable &t) { OnCalcFields(t); };
    // The minute's refresh mostly finds nothing changed: only the clock's part is calculated again.
    TableEmp->SetKeepCurrentCalcFields(true);
    TableEmp->OnFilterRecord = [this](TTable &t, bool &accept) { OnFilterRecord(t, accept); };
    // Re-read at each refresh, so that the Office column and the updater names show the server's data.
    TableEmp->AddLookupSource(TablePhoneCalc);
    TableEmp->AddLookupSource(TableEmpKey);
    // The stored name, status and return columns are hidden; the board shows the calculated
    // CalcName, CalcStatus and CalcReturn in their place.
    TableEmpCalcName = shown(TableEmp->AddCalcField("CalcName", S, 23), "Name", 19);
    TableEmpEmpLastName = hidden(required(shown(field(TableEmp, "EmpLastName", S, 15), "Last Name")));
    TableEmpEmpFirstName = hidden(required(shown(field(TableEmp, "EmpFirstName", S, 11), "First Name")));
    TableEmpCalcStatus = shown(TableEmp->AddCalcField("CalcStatus", S, 7), "Status", 4);
    TableEmpCalcOffice = shown(TableEmp->AddCalcField("CalcOffice", S, 19), "Office", 5);
    TableEmpEmpStatus = hidden(required(shown(field(TableEmp, "EmpStatus", S, 7), "Status", 5)));
    TableEmpCalcReturn = shown(TableEmp->AddCalcField("CalcReturn", S, 19), "Return", 18);
    TableEmpEmpReturn = hidden(field(TableEmp, "EmpReturn", D));
    TableEmpEmpRemark = shown(field(TableEmp, "EmpRemark", S, 39), "Remark", 39);
    TableEmpEmpArrivalTime = hidden(field(TableEmp, "EmpArrivalTime", D));
    TableEmpEmpLunchDuration = hidden(field(TableEmp, "EmpLunchDuration", I));
    TableEmpEmpPassword = hidden(field(TableEmp, "EmpPassword", S, kStoredPasswordSize));
    TableEmpEmpIdleTime = hidden(field(TableEmp, "EmpIdleTime", I));
    TableEmpEmpMarkIdle = hidden(field(TableEmp, "EmpMarkIdle", B));
    TableEmpEmpLastUpdatedBy = hidden(field(TableEmp, "EmpLastUpdatedBy", I));
    TableEmpEmpNotes = hidden(field(TableEmp, "EmpNotes", M));
    TableEmpEmpEMail = hidden(field(TableEmp, "EmpEMail", S, 79));
    TableEmpEmpCanChangeStatus = hidden(field(TableEmp, "EmpCanChangeStatus", B));
    // Holds the who-and-when text, filled only by setLastChangedText and not edited directly.
    TableEmpLastChanged = hidden(TableEmp->AddCalcField("LastChanged", S, 40));
    TableEmpLastChanged->SetReadOnly(true);
    TableEmpEmpAutoDesk = hidden(field(TableEmp, "EmpAutoDesk", B));
    TableEmpEmpKey = hidden(field(TableEmp, "EmpKey", I));
    TableEmpEmpHotKeyHome = hidden(field(TableEmp, "EmpHotKeyHome", I));
    TableEmpEmpHotKeyLunch = hidden(field(TableEmp, "EmpHotKeyLunch", I));
    TableEmpEmpHotKeyIn = hidden(field(TableEmp, "EmpHotKeyIn", I));
    TableEmpEmpHotKeyOut = hidden(field(TableEmp, "EmpHotKeyOut", I));
    TableEmpEmpHotKeyDesk = hidden(field(TableEmp, "EmpHotKeyDesk", I));
    TableEmpEmpShowTime = hidden(field(TableEmp, "EmpShowTime", B));
    TableEmpEmpStartMin = hidden(field(TableEmp, "EmpStartMin", B));
    TableEmpEmpLastUpdatedDate = hidden(field(TableEmp, "EmpLastUpdatedDate", D));
    TableEmpEmpBreakDuration = hidden(field(TableEmp, "EmpBreakDuration", I));
    TableEmpEmpHotKeyBreak = hidden(field(TableEmp, "EmpHotKeyBreak", I));
    TableEmpEmpWorkDaysMask = hidden(field(TableEmp, "EmpWorkDaysMask", I));

    TableGroupEmp = newTable(QStringLiteral("TableGroupEmp"), QStringLiteral("empgroup"));
    TableGroupEmp->SetIndexName(QStringLiteral("groupemp"));
    // The group filter's memberships, brought up to date at each refresh of the board like the tables
    // above; only searched, so read-only, as a table brought up to date that way must be.
    TableGroupEmp->SetReadOnly(true);
    TableGroupEmpEmpKey = field(TableGroupEmp, "EmpKey", I);
    TableGroupEmpGroupKey = field(TableGroupEmp, "GroupKey", I);
    TableEmp->AddLookupSource(TableGroupEmp);

    TableHoliday = newTable(QStringLiteral("TableHoliday"), QStringLiteral("holiday"));
    TableHoliday->SetIndexName(QStringLiteral("Primary"));
    // The holiday's shown date is a calculated text built from the hidden Day field.
    TableHoliday->OnCalcFields = [this](TTable &t) { OnCalcFields(t); };
    TableHoliday->BeforeInsert = [this](TTable &t) { BeforeInsert(t); };
    TableHoliday->AfterInsert = [this](TTable &t) { AfterInsert(t); };
    TableHolidayDate = shown(TableHoliday->AddCalcField("Date", S, 13), "Date", 14);
    TableHolidayDate->SetReadOnly(true);
    TableHolidayHolidayName = required(shown(field(TableHoliday, "HolidayName", S, 19), "Name"));
    TableHolidayDay = hidden(required(field(TableHoliday, "Day", D)));

    // Office-wide defaults and counters; putting this table in edit state is the lock that
    // newGroupKey, EditMaster and ChangeMaster take.
    TableMaster = newTable(QStringLiteral("TableMaster"), QStringLiteral("master"));
    TableMasterAdminPassword = field(TableMaster, "AdminPassword", S, kStoredPasswordSize);
    TableMasterDefHour = field(TableMaster, "DefHour", I);
    TableMasterDefMinute = field(TableMaster, "DefMinute", I);
    TableMasterDefLunch = field(TableMaster, "DefLunch", I);
    TableMasterDefIdleTime = field(TableMaster, "DefIdleTime", I);
    TableMasterDefMarkIdle = field(TableMaster, "DefMarkIdle", B);
    TableMasterDefCanChangeStatus = field(TableMaster, "DefCanChangeStatus", B);
    TableMasterMailEnabled = field(TableMaster, "MailEnabled", B);
    TableMasterDefAutoDesk = field(TableMaster, "DefAutoDesk", B);
    TableMasterEmpNext = field(TableMaster, "EmpNext", I);
    TableMasterGrpNext = field(TableMaster, "GrpNext", I);
    TableMasterHotKeyHome = hidden(field(TableMaster, "HotKeyHome", I));
    TableMasterHotKeyLunch = hidden(field(TableMaster, "HotKeyLunch", I));
    TableMasterHotKeyIn = hidden(field(TableMaster, "HotKeyIn", I));
    TableMasterHotKeyOut = hidden(field(TableMaster, "HotKeyOut", I));
    TableMasterHotKeyDesk = hidden(field(TableMaster, "HotKeyDesk", I));
    TableMasterDefBreak = field(TableMaster, "DefBreak", I);
    TableMasterHotKeyBreak = field(TableMaster, "HotKeyBreak", I);
    TableMasterWorkDaysMask = field(TableMaster, "WorkDaysMask", I);

    // Created here, before the detail tables, because TableEmpGroup and TablePhone take it as
    // their master source.
    DataSourceEmp = newDataSource(QStringLiteral("DataSourceEmp"), TableEmp, false);

    TableGroupKey = newTable(QStringLiteral("TableGroupKey"), QStringLiteral("group"));
    TableGroupKey->SetIndexName(QStringLiteral("Key"));
    TableGroupKey->SetReadOnly(true);
    TableGroupKeyGroupName = field(TableGroupKey, "GroupName", S, 23);
    TableGroupKeyGroupKey = field(TableGroupKey, "GroupKey", I);

    TableEmpGroup = newTable(QStringLiteral("TableEmpGroup"), QStringLiteral("empgroup"));
    TableEmpGroup->SetIndexName(QStringLiteral("Primary"));
    // Linked to the current employee by EmpKey, so it holds only that employee's group
    // memberships.
    TableEmpGroup->SetMasterSource(DataSourceEmp);
    TableEmpGroup->SetMasterFields(QStringLiteral("EmpKey"));
    TableEmpGroup->BeforeInsert = [this](TTable &t) { BeforeInsert(t); };
    TableEmpGroup->AfterInsert = [this](TTable &t) { AfterInsert(t); };
    TableEmpGroupEmpKey = hidden(field(TableEmpGroup, "EmpKey", I));
    TableEmpGroupGroupKey = hidden(field(TableEmpGroup, "GroupKey", I));
    // GroupName is looked up in TableGroupKey by GroupKey, so membership rows show the group's
    // name.
    TableEmpGroupGroupName = shown(TableEmpGroup->AddLookupField("GroupName", S, 23, TableGroupKey, "GroupKey",
                                                                 "GroupKey", "GroupName"),
                                   "Group", 23);

    TablePhone = newTable(QStringLiteral("TablePhone"), QStringLiteral("phone"));
    TablePhone->SetIndexName(QStringLiteral("Primary"));
    TablePhone->SetMasterSource(DataSourceEmp);
    TablePhone->SetMasterFields(QStringLiteral("EmpKey"));
    TablePhone->BeforeInsert = [this](TTable &t) { BeforeInsert(t); };
    TablePhone->AfterInsert = [this](TTable &t) { AfterInsert(t); };
    TablePhonePhoneEmpKey = hidden(required(field(TablePhone, "PhoneEmpKey", I)));
    TablePhonePhoneType = required(shown(field(TablePhone, "PhoneType", S, 7), "Type", 6));
    TablePhonePhoneNum = required(shown(field(TablePhone, "PhoneNum", S, 19), "Number", 19));

    TableGroupName = newTable(QStringLiteral("TableGroupName"), QStringLiteral("group"));
    TableGroupName->SetIndexName(QStringLiteral("Primary"));
    TableGroupName->BeforeInsert = [this](TTable &t) { BeforeInsert(t); };
    TableGroupName->AfterInsert = [this](TTable &t) { AfterInsert(t); };
    TableGroupNameGroupName = required(shown(field(TableGroupName, "GroupName", S, 23), "Group"));
    TableGroupNameGroupKey = hidden(field(TableGroupName, "GroupKey", I));

    DataSourcePhone = newDataSource(QStringLiteral("DataSourcePhone"), TablePhone, false);
    DataSourceGroup = newDataSource(QStringLiteral("DataSourceGroup"), TableGroupName, false);
    DataSourceEmpGroup = newDataSource(QStringLiteral("DataSourceEmpGroup"), TableEmpGroup, false);
    DataSourceHoliday = newDataSource(QStringLiteral("DataSourceHoliday"), TableHoliday, false);
    DataSourceGroupKey = newDataSource(QStringLiteral("DataSourceGroupKey"), TableGroupKey, true);

    // DataSourceEmp gets only data-change events; the four dialog sources also report state
    // changes.
    for (TDataSource *source : {DataSourceEmp, DataSourcePhone, DataSourceGroup, DataSourceEmpGroup,
                                DataSourceHoliday}) {
        source->OnDataChange = [this](TDataSource &s, TField *f) { OnDataChange(s, f); };
    }
    for (TDataSource *source : {DataSourcePhone, DataSourceGroup, DataSourceEmpGroup, DataSourceHoliday}) {
        source->OnStateChange = [this](TDataSource &s) { OnStateChange(s); };
    }
}

// Each Open fires AfterOpen, so the callback sees the running total rise once per table in this
// order.
void TDataMod::openTables() {
    // The employee table's calculated fields search the first two as soon as its first row is fetched.
    for (TTable *table : {TablePhoneCalc, TableEmpKey, TableEmp, TableGroupEmp, TableHoliday, TableMaster,
                          TableEmpGroup, TablePhone, TableGroupKey, TableGroupName}) {
        table->Open();
    }
}

// ---- Table and data-source events

void TDataMod::BeforeOpen(TTable &) {
    // Runs only for TableEmp: reapplies the saved sort order and resets the filters, the new-row
    // flag and the user (key -1, no name) before rows are fetched.
    SetSortOrder(ReadAppString(QStringLiteral("Main\\Sort Order"), kSortFirstLast));
    FAddingNew = false;
    FGroupFilter = 0;
    FStatusFilter = kViewAll;
    FNoReturnDate = zt::datetime::kNoReturnDate;
    FUserKey = -1;
    FUserName.clear();
    FMyCanChangeStatus = false;
    // Each visible column's width is read back from Employee\<label>, keeping the built-in width
    // when none is stored; e.g. a saved Employee\Remark of 30 replaces 39.
    for (int i = 0; i < TableEmp->FieldCount(); ++i) {
        TField *f = TableEmp->Fields(i);
        if (!f->Visible()) continue;
        f->SetDisplayWidth(ReadAppInteger(QStringLiteral("Employee\\") + f->DisplayLabel(), f->DisplayWidth()));
    }
}

void TDataMod::AfterOpen(TTable &) {
    // Counts each opening and passes the running total to the constructor's callback when one was
    // given.
    ++tablesOpened_;
    if (tableOpened_) tableOpened_(tablesOpened_);
}

void TDataMod::OnCalcFields(TTable &table) {
    // The holiday table shares this handler; its only calculated field is the date text.
    if (&table == TableHoliday) {
        TableHolidayDate->SetAsString(DateAloneText(TableHolidayDay->AsDateTime()));
        return;
    }
    if (&table != TableEmp) return;
    const bool firstNameOrder = TableEmp->IndexName() == kEmpIndexFirstName;
    // The cached texts depend on the no-return date and the name order, so when either has changed
    // since the last calculation every row's cached fields are dropped and its names and return
    // texts are rebuilt.
    if (FNoReturnDate != calcNoReturnDate_ || firstNameOrder != calcFirstNameOrder_) {
        calcNoReturnDate_ = FNoReturnDate;
        calcFirstNameOrder_ = firstNameOrder;
        TableEmp->InvalidateCalcFields();
    }
    // A row, its phones and its updater unchanged since its last calculation: of its texts only the status
    // moves with the clock (to "Old" at midnight).
    if (TableEmp->CalcFieldsCurrent()) {
        TableEmpCalcStatus->SetAsString(DoCalcStatus());
        return;
    }
    // Each stored value is read once a row: the board calculates every row at each refresh.
    const QString firstName = TableEmpEmpFirstName->AsString(), lastName = TableEmpEmpLastName->AsString();
    const int key = TableEmpEmpKey->AsInteger();
    TableEmpCalcName->SetAsString(BoardName(firstName, lastName, firstNameOrder));
    TableEmpCalcReturn->SetAsString(ReturnText(TableEmpEmpReturn->AsDateTime(), FNoReturnDate));
    const TDateTime lastUpdated = TableEmpEmpLastUpdatedDate->AsDateTime();
    setLastChangedText(firstName, lastName, key, lastUpdated);
    // The office is the number of this employee's phone of the first phone type, found through the
    // (key, type) index; with no such phone the column is empty.
    const bool found = TablePhoneCalc->FindKey({key, kPhoneTypes.front()});
    TableEmpCalcOffice->SetAsString(found ? TablePhoneCalcPhoneNum->AsString() : QString());
    // Status comes from the lastUpdated value already read, rather than DoCalcStatus reading the
    // field again.
    TableEmpCalcStatus->SetAsString(calcStatus(lastUpdated));
}

void TDataMod::OnFilterRecord(TTable &, bool &accept) {
    // The status view decides first when one is set; the group search runs only on rows still
    // accepted and only when a group key above 0 is set.
    if (FStatusFilter != kViewAll) accept = AcceptedByPresenceView(FStatusFilter, DoCalcStatus());
    // Membership is searched in TableGroupEmp by (group, employee); e.g. FGroupFilter 3 keeps
    // employee 12 only when the row 3, 12 exists.
    if (accept && FGroupFilter > 0) accept = TableGroupEmp->FindKey({FGroupFilter, TableEmpEmpKey->AsInteger()});
}

// Computes each table's default before the new row exists and leaves it in FNewKey or
// FNewHolidayDate, and AfterInsert then writes it into the inserted row.
void TDataMod::BeforeInsert(TTable &table) {
    if (&table == TablePhone) newPhoneDefault();
    else if (&table == TableEmpGroup) newMembershipDefault();
    else if (&table == TableHoliday) newHolidayDefault();
    else if (&table == TableGroupName) newGroupKey();
}

void TDataMod::AfterInsert(TTable &table) {
    // For phones FNewKey is an index into kPhoneTypes; an index out of range falls back to the
    // first type.
    if (&table == TablePhone) TablePhonePhoneType->SetAsString(kPhoneTypes.value(FNewKey, kPhoneTypes.front()));
    else if (&table == TableEmpGroup) TableEmpGroupGroupKey->SetAsInteger(FNewKey);
    else if (&table == TableHoliday) TableHolidayDay->SetAsDateTime(FNewHolidayDate);
    else if (&table == TableGroupName) TableGroupNameGroupKey->SetAsInteger(FNewKey);
}

void TDataMod::newPhoneDefault() {
    // The first phone gets type index 0; otherwise the types already present choose the index
    // through NewPhoneTypeIndex.
    if (TablePhone->IsEmpty()) {
        FNewKey = 0;
        return;
    }
    QStringList types;
    {
        SavedPlace place(*TablePhone);
        for (TablePhone->First(); !TablePhone->Eof(); TablePhone->Next()) types << TablePhonePhoneType->AsString();
    }
    FNewKey = NewPhoneTypeIndex(types);
}

void TDataMod::newMembershipDefault() {
    // The groups are walked in key order; the Groups dialog's order comes back even when the walk fails.
    TableGroupName->SetIndexName(QStringLiteral("Key"));
    // Restores the Primary index on every exit, the early return and throws included; a failure
    // there is swallowed so it cannot replace an error already in flight.
    struct BackToNameOrder {
        TTable *table;
        ~BackToNameOrder() {
            try {
                table->SetIndexName(QStringLiteral("Primary"));
            } catch (const std::exception &) {
                // Only a lost connection fails here; its own error is on the way.
            }
        }
    } backToNameOrder{TableGroupName};

    TableGroupName->First();
    // An employee with no memberships yet gets the first group in key order.
    if (TableEmpGroup->IsEmpty()) {
        FNewKey = TableGroupNameGroupKey->AsInteger();
        return;
    }
    std::vector<int> groups, memberOf;
    for (; !TableGroupName->Eof(); TableGroupName->Next()) groups.push_back(TableGroupNameGroupKey->AsInteger());
    {
        SavedPlace place(*TableEmpGroup);
        for (TableEmpGroup->First(); !TableEmpGroup->Eof(); TableEmpGroup->Next()) {
            memberOf.push_back(TableEmpGroupGroupKey->AsInteger());
        }
    }
    // Both the group keys and the employee's current memberships go to NewMembershipGroupKey,
    // which picks the group the new row starts with.
    FNewKey = NewMembershipGroupKey(groups, memberOf);
}

// The new holiday's day is chosen from the latest stored day (none when the table is empty), today
// and the office's work-day mask.
void TDataMod::newHolidayDefault() {
    std::optional<TDateTime> last;
    {
        SavedPlace place(*TableHoliday);
        if (!TableHoliday->IsEmpty()) {
            // The Primary index is keyed by day (IsHoliday searches it with a date), so Last gives
            // the latest holiday.
            TableHoliday->Last();
            last = TableHolidayDay->AsDateTime();
        }
    }
    FNewHolidayDate = NewHolidayDate(last, zt::datetime::Today(), TableMasterWorkDaysMask->AsInteger());
}

// Takes the next free group key, starting from the GrpNext counter, and raises the counter past it
// under the master-row lock.
void TDataMod::newGroupKey() {
    // When the master row is already in edit, this step neither opens nor posts it and writes only
    // the counter field.
    const bool wasEditing = TableMaster->State() == dsEdit;
    TableMaster->Edit();
    try {
        // FreeKey gets the database, the counter and the group table's key column; the counter is
        // then set one past the key returned, e.g. key 9 leaves GrpNext at 10.
        FNewKey = FreeKey(*TableMaster->Database(), TableMasterGrpNext->AsInteger(), kGroupTable,
                          TableGroupNameGroupKey->FieldName());
        TableMasterGrpNext->SetAsInteger(FNewKey + 1);
        // Under a lock held for longer (an employee edit), the raised counter still reaches the server now.
        if (wasEditing) TableMaster->WriteField(*TableMasterGrpNext);
        else TableMaster->Post();
    } catch (...) {
        // Let go of the office-wide lock this step took.
        if (!wasEditing && TableMaster->State() == dsEdit) TableMaster->Cancel();
        // Rethrown after the cancel, so the caller still sees the failure.
        throw;
    }
}

void TDataMod::OnDataChange(TDataSource &sender, TField *field) {
    // A non-null field means a single field changed; only changes reported without a field are
    // handled.
    if (field) return;
    const bool empEditing = TableEmp->State() == dsEdit;
    if (&sender == DataSourceEmp) {
        // Until FReady is set, moves of the employee cursor update nothing.
        if (!FReady) return;
        ShowEmployeeDurations();
        call(Hooks.clearGoTo);
    } else if (&sender == DataSourceGroup) {
        if (ask(Hooks.groupDialogExists)) call(Hooks.updateGroupRowButtons);
    } else if (&sender == DataSourceHoliday) {
        if (ask(Hooks.holidayDialogExists)) call(Hooks.updateHolidayRowButtons);
    } else if (&sender == DataSourcePhone) {
        // Phone and membership buttons are updated only while TableEmp is in edit state.
        if (empEditing) call(Hooks.updatePhoneRowButtons);
    } else if (&sender == DataSourceEmpGroup) {
        if (empEditing) call(Hooks.updateEmpGroupRowButtons);
    }
}

void TDataMod::OnStateChange(TDataSource &sender) {
    const DataSetState state = sender.State();
    // Other states are ignored; only browse, edit and insert update buttons.
    if (state != dsBrowse && state != dsEdit && state != dsInsert) return;
    const bool empEditing = TableEmp->State() == dsEdit;
    if (&sender == DataSourceGroup) {
        if (ask(Hooks.groupDialogExists)) call(Hooks.updateGroupButtons);
    } else if (&sender == DataSourceHoliday) {
        if (ask(Hooks.holidayDialogExists)) call(Hooks.updateHolidayButtons);
    } else if (&sender == DataSourcePhone) {
        if (empEditing) call(Hooks.updatePhoneButtons);
    } else if (&sender == DataSourceEmpGroup) {
        if (empEditing) call(Hooks.updateEmpGroupButtons);
    }
}

// ---- Master lock, sort order, controls

void TDataMod::EditMaster() {
    // Remembers whether the row was already in edit, so PostMaster posts only an edit that this
    // call opened.
    FMasterWasEditing = TableMaster->State() == dsEdit;
    if (!FMasterWasEditing) TableMaster->Edit();
}

void TDataMod::PostMaster() {
    if (!FMasterWasEditing) TableMaster->Post();
}

void TDataMod::ChangeMaster(const std::function<void()> &change) {
    EditMaster();
    // Read right after EditMaster, since the change may call EditMaster again and overwrite
    // FMasterWasEditing.
    const bool opened = !FMasterWasEditing;
    try {
        change();
        PostMaster();
    } catch (...) {
        // Cancels only an edit opened here, which lets go of the lock; an edit that was already
        // open is left as it was.
        if (opened && TableMaster->State() != dsBrowse) TableMaster->Cancel();
        throw;
    }
}

void TDataMod::SetSortOrder(const QString &order) {
    // Any order text other than kSortFirstLast selects the last-name index.
    TableEmp->SetIndexName(order == kSortFirstLast ? kEmpIndexFirstName : kEmpIndexLastName);
}

QString TDataMod::SortOrder() const {
    return TableEmp->IndexName() == kEmpIndexFirstName ? kSortFirstLast : kSortLastFirst;
}

void TDataMod::ShowEmployeeDurations() { call(Hooks.showEmployeeDurations); }

// Applies to TableEmp and its two detail tables, TablePhone and TableEmpGroup, together.
void TDataMod::EnableEmpControls() {
    TableEmp->EnableControls();
    TablePhone->EnableControls();
    TableEmpGroup->EnableControls();
}

void TDataMod::DisableEmpControls() {
    TableEmp->DisableControls();
    TablePhone->DisableControls();
    TableEmpGroup->DisableControls();
}

// ---- Calculated texts

QString TDataMod::DoCalcStatus() const { return calcStatus(TableEmpEmpLastUpdatedDate->AsDateTime()); }

// Takes the update date as an argument so that OnCalcFields can reuse the value it already read.
QString TDataMod::calcStatus(TDateTime lastUpdated) const {
    return DisplayedStatus(TableEmpEmpStatus->AsString(), lastUpdated, zt::datetime::Today());
}

QString TDataMod::GetUpdaterName() const { return updaterName(TableEmpEmpLastUpdatedBy->AsInteger()); }

QString TDataMod::updaterName(int updater) const {
    // Updater key 0 stands for the administrator; a key missing from the employee table gives the
    // unknown name.
    if (updater == 0) return kAdministratorName;
    if (!TableEmpKey->FindKey({updater})) return kUnknownName;
    return PersonName(TableEmpKeyEmpFirstName->AsString(), TableEmpKeyEmpLastName->AsString());
}

void TDataMod::UpdateReturnText() {
    TableEmpCalcReturn->SetAsString(ReturnText(TableEmpEmpReturn->AsDateTime(), FNoReturnDate));
    UpdateLastChangedText();
}

void TDataMod::UpdateLastChangedText() {
    setLastChangedText(TableEmpEmpFirstName->AsString(), TableEmpEmpLastName->AsString(),
                       TableEmpEmpKey->AsInteger(), TableEmpEmpLastUpdatedDate->AsDateTime());
}

void TDataMod::setLastChangedText(const QString &firstName, const QString &lastName, int key,
                                  TDateTime lastUpdated) {
    // When the row was last updated by its own employee, the name comes from the row's own fields
    // without searching TableEmpKey.
    const int updater = TableEmpEmpLastUpdatedBy->AsInteger();
    const QString who = updater == key ? PersonName(firstName, lastName) : updaterName(updater);
    TableEmpLastChanged->SetAsString(LastChangedText(lastUpdated, TableEmpEmpShowTime->AsBoolean(), who));
}

// ---- Status rules

void TDataMod::ApplyStatusDefaults(const QString &status, bool updateText, bool clearRemark) {
    // Every change below happens between beginUpdating and endUpdating, even if one of them
    // throws.
    UpdatingGuard updating(Hooks);
    ReturnTimeInputs inputs;
    inputs.now = zt::datetime::Now();
    inputs.instant = zt::datetime::NowInstant();
    inputs.lunchMinutes = TableEmpEmpLunchDuration->AsInteger();
    inputs.breakMinutes = TableEmpEmpBreakDuration->AsInteger();
    inputs.arrivalTime = TableEmpEmpArrivalTime->AsDateTime();
    // The next work day is passed as a callback rather than worked out beforehand; it searches the
    // holiday table.
    inputs.nextWorkDay = [this] { return NextWorkDay(); };
    TableEmpEmpReturn->SetAsDateTime(ReturnTimeForStatus(status, inputs));
    // The return time is set before the stamp, and the texts are refreshed only after both, so
    // UpdateReturnText shows the new updater and date.
    StampLastUpdated();
    if (updateText) UpdateReturnText();
    if (clearRemark) TableEmpEmpRemark->Clear();
}

void TDataMod::StampLastUpdated() {
    // With ShowTime set the stamp keeps the time of day; otherwise it holds only the date.
    TableEmpEmpLastUpdatedDate->SetAsDateTime(TableEmpEmpShowTime->AsBoolean() ? zt::datetime::Now()
                                                                               : zt::datetime::Today());
    // FUserKey is -1 until a user is set; updaterName shows key 0 as the administrator.
    TableEmpEmpLastUpdatedBy->SetAsInteger(FUserKey);
}

TDateTime TDataMod::NextWorkDay() {
    // The global NextWorkDay decides, asking IsHoliday about the days it considers.
    return ::NextWorkDay(zt::datetime::Today(), [this](TDateTime day) { return IsHoliday(day); });
}

// Searches TableHoliday's Primary index by the day value.
bool TDataMod::IsHoliday(TDateTime day) { return TableHoliday->FindKey({day}); }

// Deletes past holidays and hands each remaining one, from today on, to addHoliday.
void TDataMod::LoadHolidays(const std::function<bool(TDateTime)> &addHoliday) {
    const TDateTime today = zt::datetime::Today();
    // What the server holds now: other clients' holidays are blocked from this opening on.
    TableHoliday->Refresh();
    TableHoliday->First();
    // Rows come in day order, so the first day from today on ends the deleting; e.g. with today
    // the 10th and rows on the 3rd, 8th and 12th, the first two are deleted and the 12th is kept.
    while (!TableHoliday->Eof()) {
        const TDateTime day = TableHolidayDay->AsDateTime();
        // A day the client cannot read reads as the no-return date: what it is is not known, so it stays.
        if (day == FNoReturnDate) {
            TableHoliday->Next();
            continue;
        }
        if (zt::datetime::DateOf(day) >= today) break;
        // Other clients may delete the same past rows at the same moment.
        TableHoliday->DeleteIfPresent();
    }
    for (; !TableHoliday->Eof(); TableHoliday->Next()) {
        // Unreadable days kept above are skipped here too; with no addHoliday the loop only walks
        // the rows.
        if (addHoliday && TableHolidayDay->AsDateTime() != FNoReturnDate) addHoliday(TableHolidayDay->AsDateTime());
    }
}
