#pragma once
// Who may use which control of the board window and of the list pages and dialogs, as plain functions from
// the inputs the rules read to the states they set. The rule routines apply them to the real controls.

#include <QString>
#include <QStringList>

// The board window, from the role, the current row and whether an employee edit is open.
struct MainControlInputs {
    int userKey = -1;                 // -1 nobody, 0 the administrator, else the employee's key
    bool myCanChangeStatus = false;   // the employee's privilege, as refreshed before the rule
    bool hasRows = false;             // the board shows at least one row
    int currentEmpKey = 0;            // key of the board's current row
    QString currentStatus;            // its stored status
    bool editing = false;             // an employee edit or add is open
    int notebookPage = 0;             // page index of the record notebook
};

enum class MainFocus { FirstName, NotebookPage, StatusPage, Grid };

struct MainControlStates {
    // ComboBoxStatus: shown and enabled for an employee, else hidden and disabled; left alone while editing.
    bool statusBoxChanges = false;
    bool statusBoxShown = false;
    bool myCanChangeStatus = false;   // P: the privilege the rules use (set for the administrator and nobody)
    bool own = false;
    bool statusChangeable = false;    // S
    // The four read-only flags.
    bool phonesReadOnly = true, empGroupsReadOnly = true, holidaysReadOnly = true, groupsReadOnly = true;

    bool logon = false, logoff = false, changePassword = false, print = false, mailSwitch = false;
    bool empInsert = false, empRefresh = false, home = false;
    bool goToEditable = false, viewLine = false, groupTabs = false, board = false;
    bool empPost = false, empCancel = false;  // enabled, and the default and cancel buttons
    bool namesEditable = false, statusEditable = false, calendar = false, remarkEditable = false;
    bool ownFieldsEditable = false;           // notes, e-mail, arrival time, durations, password, check boxes
    bool privilegedBox = false, showTimeBox = false;
    QStringList statusItems;                  // the record panel's status list
    MainFocus focus = MainFocus::Grid;
    bool operator==(const MainControlStates &) const = default;
};

MainControlStates MainControlsFor(const MainControlInputs &in);

// The status list of the record panel: while the status may be changed the six selectable statuses and the
// row's own when it is Idle or New, else all eight.
QStringList StatusItemsFor(bool statusChangeable, const QString &rowStatus);

// Delete and Edit of the board's employee buttons.
struct EmpEditButtons {
    bool deleteEnabled = false;
    bool editEnabled = false;
    bool operator==(const EmpEditButtons &) const = default;
};
EmpEditButtons EmpEditButtonsFor(bool empInEditState, bool boardEmpty, bool administrator,
                                 bool myCanChangeStatus, bool currentIsOwn);

// One list family: holidays, phones, groups or memberships.
enum class ListFamily { Holidays, Phones, Groups, Memberships };

struct ListInputs {
    bool inEdit = false;        // insert or edit state; insert only for memberships
    bool insertState = false;   // the list table is in insert state
    bool readOnly = true;       // the family's flag
    bool empty = true;          // the list shows no row
    int recordCount = 0;
    int limit = 0;              // phones: 4; memberships: the number of groups; unused otherwise
    bool empInEditState = false;
    bool onOwnPage = false;     // the record notebook shows the family's page
};

enum class ListFocus { Unchanged, Grid, FirstEditor, SecondEditor };

struct ListStates {
    bool insertEnabled = false, deleteEnabled = false, editEnabled = false;
    bool refreshEnabled = false, postEnabled = false, cancelEnabled = false;
    bool editable = false, gridEnabled = false;
    bool empButtonsDefault = false;  // the employee Post and Cancel are the default and cancel buttons
    ListFocus focus = ListFocus::Unchanged;
    bool operator==(const ListStates &) const = default;
};

ListStates ListStatesFor(ListFamily family, const ListInputs &in);
// Whether the family's Insert button is set by the row rule (phones, memberships) or by the full rule.
bool InsertIsRowRule(ListFamily family);
