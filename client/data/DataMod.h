#pragma once
// TDataMod: the client's one data module. It owns every table component, data source and field of the
// program, opens the ten tables when it is created (in the order the calculated fields need them), holds
// the client's shared state (logged-on user, board filters, defaults handed from one table event to the
// next), fills the calculated fields, decides the board filter, proposes new rows' values, applies the
// status rules and dispatches the data-source events to the windows' control-state rules.
//
// The windows built on it reach it through the global DataMod and plug their parts in through Hooks; an
// unset hook does nothing.

#include "data/SortOrder.h"
#include "datetime/DateTime.h"
#include "db/Database.h"
#include "db/DataSource.h"
#include "db/Table.h"

#include <QObject>
#include <QString>
#include <functional>

struct TDataModHooks {
    // The main window's change guard: raised and lowered around field changes that its change handlers
    // must ignore.
    std::function<void()> beginUpdating, endUpdating;
    // The main window's duration edits and buttons follow the current employee.
    std::function<void()> showEmployeeDurations;
    // Clears the main window's Go-to box, with the change guard raised, unless the box has the focus.
    std::function<void()> clearGoTo;
    // Whether the Groups and the Holidays dialogs exist now.
    std::function<bool()> groupDialogExists, holidayDialogExists;
    // Row and full rules of the editable lists.
    std::function<void()> updatePhoneRowButtons, updatePhoneButtons, updateEmpGroupRowButtons,
        updateEmpGroupButtons, updateGroupRowButtons, updateGroupButtons, updateHolidayRowButtons,
        updateHolidayButtons;
};

class TDataMod : public QObject {
    Q_OBJECT
public:
    // Opens the ten tables on the database (TDatabase::Default() when null); tableOpened is told the count
    // after each one (the splash bar). Throws zt::db::DatabaseError when a table cannot be opened.
    explicit TDataMod(zt::db::TDatabase *database = nullptr, QObject *parent = nullptr,
                      std::function<void(int opened)> tableOpened = {});
    ~TDataMod() override;

    static constexpr int kTableCount = 10;
    int TablesOpened() const { return tablesOpened_; }

    TDataModHooks Hooks;

    // Table components, in the order they open.
    zt::db::TTable *TablePhoneCalc, *TableEmpKey, *TableEmp, *TableGroupEmp, *TableHoliday, *TableMaster,
        *TableEmpGroup, *TablePhone, *TableGroupKey, *TableGroupName;
    zt::db::TDataSource *DataSourceEmp, *DataSourcePhone, *DataSourceGroup, *DataSourceEmpGroup,
        *DataSourceHoliday, *DataSourceGroupKey;

    // Fields of TableEmp, in field order (the board's columns are the visible ones).
    zt::db::TField *TableEmpCalcName, *TableEmpEmpLastName, *TableEmpEmpFirstName, *TableEmpCalcStatus,
        *TableEmpCalcOffice, *TableEmpEmpStatus, *TableEmpCalcReturn, *TableEmpEmpReturn, *TableEmpEmpRemark,
        *TableEmpEmpArrivalTime, *TableEmpEmpLunchDuration, *TableEmpEmpPassword, *TableEmpEmpIdleTime,
        *TableEmpEmpMarkIdle, *TableEmpEmpLastUpdatedBy, *TableEmpEmpNotes, *TableEmpEmpEMail,
        *TableEmpEmpCanChangeStatus, *TableEmpLastChanged, *TableEmpEmpAutoDesk, *TableEmpEmpKey,
        *TableEmpEmpHotKeyHome, *TableEmpEmpHotKeyLunch, *TableEmpEmpHotKeyIn, *TableEmpEmpHotKeyOut,
        *TableEmpEmpHotKeyDesk, *TableEmpEmpShowTime, *TableEmpEmpStartMin, *TableEmpEmpLastUpdatedDate,
        *TableEmpEmpBreakDuration, *TableEmpEmpHotKeyBreak, *TableEmpEmpWorkDaysMask;
    zt::db::TField *TableEmpKeyEmpLastName, *TableEmpKeyEmpFirstName, *TableEmpKeyEmpEMail, *TableEmpKeyEmpKey,
        *TableEmpKeyEmpPassword;
    zt::db::TField *TableEmpGroupEmpKey, *TableEmpGroupGroupKey, *TableEmpGroupGroupName;
    zt::db::TField *TableGroupEmpEmpKey, *TableGroupEmpGroupKey;
    zt::db::TField *TableHolidayDate, *TableHolidayHolidayName, *TableHolidayDay;
    zt::db::TField *TablePhonePhoneEmpKey, *TablePhonePhoneType, *TablePhonePhoneNum;
    zt::db::TField *TablePhoneCalcPhoneEmpKey, *TablePhoneCalcPhoneType, *TablePhoneCalcPhoneNum;
    zt::db::TField *TableGroupNameGroupName, *TableGroupNameGroupKey;
    zt::db::TField *TableGroupKeyGroupName, *TableGroupKeyGroupKey;
    zt::db::TField *TableMasterAdminPassword, *TableMasterDefHour, *TableMasterDefMinute, *TableMasterDefLunch,
        *TableMasterDefIdleTime, *TableMasterDefMarkIdle, *TableMasterDefCanChangeStatus, *TableMasterMailEnabled,
        *TableMasterDefAutoDesk, *TableMasterEmpNext, *TableMasterGrpNext, *TableMasterHotKeyHome,
        *TableMasterHotKeyLunch, *TableMasterHotKeyIn, *TableMasterHotKeyOut, *TableMasterHotKeyDesk,
        *TableMasterDefBreak, *TableMasterHotKeyBreak, *TableMasterWorkDaysMask;

    // Shared state of the client.
    QString FUserName;            // "admin", "Last, First", or empty for nobody
    int FUserKey = 0;             // -1 nobody, 0 administrator, else the employee's key
    QString FMyStatus;            // copies of the logged-on employee's own record
    bool FMyMarkIdle = false;
    int FMyIdleMs = 0;
    bool FMyCanChangeStatus = false;
    int FGroupFilter = 0;         // group key of the board's group filter; 0 = all groups
    QString FStatusFilter;        // "All", "Here" or "Not Here"
    bool FAddingNew = false;      // the employee being edited was just added
    zt::datetime::TDateTime FNoReturnDate = 0;
    bool FReady = false;          // the main window has completed its start-up
    int FNewKey = 0;              // from BeforeInsert to AfterInsert: a phone type's index or a group key
    zt::datetime::TDateTime FNewHolidayDate = 0;
    bool FMasterWasEditing = false;

    // Table and data-source events.
    void BeforeOpen(zt::db::TTable &table);
    void AfterOpen(zt::db::TTable &table);
    void OnCalcFields(zt::db::TTable &table);
    void OnFilterRecord(zt::db::TTable &table, bool &accept);
    void BeforeInsert(zt::db::TTable &table);
    void AfterInsert(zt::db::TTable &table);
    void OnDataChange(zt::db::TDataSource &sender, zt::db::TField *field);
    void OnStateChange(zt::db::TDataSource &sender);

    // The master record in edit state is the office-wide lock; EditMaster throws when another client holds
    // it. A PostMaster after an EditMaster that found the record already being edited posts nothing.
    void EditMaster();
    void PostMaster();
    // A master change under the office-wide lock: EditMaster, change, PostMaster; when the change or the
    // post fails, the edit this call opened is cancelled, so that the lock is not kept, and the error
    // travels on.
    void ChangeMaster(const std::function<void()> &change);
    // kSortFirstLast sorts the board by first name, any other text by last name.
    void SetSortOrder(const QString &order);
    // The sort order the board's index gives: kSortFirstLast or kSortLastFirst.
    QString SortOrder() const;
    void ShowEmployeeDurations();
    // Counted: each disable needs its enable.
    void EnableEmpControls();
    void DisableEmpControls();

    // The current employee row: its displayed status, and the name of who last changed it.
    QString DoCalcStatus() const;
    QString GetUpdaterName() const;
    // Refresh the row's return and last-change texts (during the calculation, or while it is edited).
    void UpdateReturnText();
    void UpdateLastChangedText();

    // Status rules on the current employee row, which must be in edit or insert state.
    void ApplyStatusDefaults(const QString &status, bool updateText, bool clearRemark);
    void StampLastUpdated();
    // The next day after today that is no weekend day and no holiday, at 0:00.
    zt::datetime::TDateTime NextWorkDay();
    bool IsHoliday(zt::datetime::TDateTime day);
    // Reads the holidays again, deletes those before today from the database (never one whose day it cannot
    // read) and hands every later one, in day order, to addHoliday (a date edit's AddHoliday, which blocks
    // the day in its calendar).
    void LoadHolidays(const std::function<bool(zt::datetime::TDateTime)> &addHoliday);

private:
    // The calculated texts from values of the current employee row already read (each is read once a row).
    QString calcStatus(zt::datetime::TDateTime lastUpdated) const;
    QString updaterName(int updater) const;
    void setLastChangedText(const QString &firstName, const QString &lastName, int key,
                            zt::datetime::TDateTime lastUpdated);
    void createComponents();
    void openTables();
    zt::db::TTable *newTable(const QString &objectName, const QString &tableName);
    zt::db::TDataSource *newDataSource(const QString &objectName, zt::db::TTable *table, bool autoEdit);
    void newPhoneDefault();
    void newMembershipDefault();
    void newHolidayDefault();
    void newGroupKey();

    // The data module's own inputs of the board's calculated fields as the rows were last calculated.
    zt::datetime::TDateTime calcNoReturnDate_ = 0;
    bool calcFirstNameOrder_ = false;

    zt::db::TDatabase *database_;
    std::function<void(int)> tableOpened_;
    int tablesOpened_ = 0;
};

// The data module of the running client (null while there is none).
extern TDataMod *DataMod;
