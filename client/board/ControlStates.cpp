/*
 * Turns the inputs of the control rules into plain states without touching a widget:
 * MainControlsFor covers the board window, EmpEditButtonsFor the employee Delete and Edit buttons,
 * and ListStatesFor one list family's buttons, editors, grid and focus. MainControlsFor first
 * derives a few flags (editing, administrator, nobody, employee, own row) and builds every other
 * state from them. It ends with the status list from StatusItemsFor and the focus. Every result is
 * a value type with equality, so two results can be compared with ==.
 */
#include "board/ControlStates.h"

#include "status/StatusRules.h"

using status::kIdle;
using status::kNew;

QStringList StatusItemsFor(bool statusChangeable, const QString &rowStatus) {
    QStringList items = kSelectableStatuses;
    // A status that may not be changed still has to be shown, so the list gets Idle and New after
    // the selectable ones.
    if (!statusChangeable) return items << kIdle << kNew;
    // A changeable status offers Idle or New only when the row already holds it. A row at New gets
    // the selectable list plus New, and a row at Desk gets only the selectable list.
    if (rowStatus == kIdle || rowStatus == kNew) items << rowStatus;
    return items;
}

MainControlStates MainControlsFor(const MainControlInputs &in) {
    const bool E = in.editing;
    const bool A = in.userKey == 0;
    const bool N = in.userKey == -1;
    const bool employee = in.userKey > 0;
    // Only an employee can own a row: the board must have rows and the current row's key must
    // equal the user's key.
    const bool ownRow = employee && in.hasRows && in.currentEmpKey == in.userKey;

    MainControlStates s;
    // The administrator counts as owning every row and as holding the privilege; nobody holds
    // neither.
    s.own = employee ? ownRow : A;
    s.myCanChangeStatus = employee ? in.myCanChangeStatus : A;
    s.statusBoxChanges = !E;
    s.statusBoxShown = employee;
    s.statusChangeable = E && (s.myCanChangeStatus || s.own);

    s.phonesReadOnly = !(E && s.own);
    s.empGroupsReadOnly = !(E && A);
    s.holidaysReadOnly = !A;
    s.groupsReadOnly = !A || E;

    s.logon = !E;
    s.logoff = !E && !N;
    s.changePassword = A || (employee && !E);
    s.print = !E;
    s.mailSwitch = A;
    s.empInsert = A && !E;
    s.empRefresh = !E;
    s.home = employee && !E;
    s.goToEditable = !E;
    s.viewLine = !E;
    s.groupTabs = !E;
    s.board = !E;
    s.empPost = E;
    s.empCancel = E;
    s.namesEditable = A && E;
    s.statusEditable = s.statusChangeable;
    // The calendar needs a changeable status that is none of Desk, Idle and New.
    s.calendar = s.statusChangeable && in.currentStatus != status::kDesk && in.currentStatus != kIdle &&
                 in.currentStatus != kNew;
    s.remarkEditable = s.statusChangeable;
    s.ownFieldsEditable = s.own && E;
    s.privilegedBox = A && E;
    // The stamp-time switch belongs to the employee's own row alone, never to the administrator.
    s.showTimeBox = E && ownRow;
    s.statusItems = StatusItemsFor(s.statusChangeable, in.currentStatus);

    // Outside an edit the grid gets the focus. Within one, the administrator starts at the first
    // name and an owner goes to the notebook page unless it is at index 3; everyone else goes to
    // the status page.
    if (!E)
        s.focus = MainFocus::Grid;
    else if (A)
        s.focus = MainFocus::FirstName;
    else if (s.own && in.notebookPage != 3)
        s.focus = MainFocus::NotebookPage;
    else
        s.focus = MainFocus::StatusPage;
    return s;
}

EmpEditButtons EmpEditButtonsFor(bool empInEditState, bool boardEmpty, bool administrator,
                                 bool myCanChangeStatus, bool currentIsOwn) {
    const bool usable = !empInEditState && !boardEmpty;
    return {usable && administrator, usable && (myCanChangeStatus || currentIsOwn)};
}

bool InsertIsRowRule(ListFamily family) {
    return family == ListFamily::Phones || family == ListFamily::Memberships;
}

ListStates ListStatesFor(ListFamily family, const ListInputs &in) {
    const bool usable = !in.inEdit && !in.readOnly;
    const bool pageOfEmployee = family == ListFamily::Phones || family == ListFamily::Memberships;
    ListStates s;
    // Phones and memberships also need fewer records than their limit: with a limit of 4 and four
    // phones, Insert is off.
    s.insertEnabled = usable && (!InsertIsRowRule(family) || in.recordCount < in.limit);
    s.deleteEnabled = usable && !in.empty;
    // Memberships never get Edit, whatever the other inputs.
    s.editEnabled = family != ListFamily::Memberships && s.deleteEnabled;
    s.refreshEnabled = !in.inEdit;
    s.postEnabled = in.inEdit;
    s.cancelEnabled = in.inEdit;
    s.editable = in.inEdit;
    s.gridEnabled = !in.inEdit;
    s.empButtonsDefault = pageOfEmployee && !in.inEdit && in.empInEditState;

    // Holidays keep the focus while editing. A phone inserted into an empty list starts at the
    // second editor. Outside an edit the dialog families always focus the grid, and the page
    // families only while an employee edit is open on their own page; otherwise the focus stays
    // Unchanged.
    if (in.inEdit) {
        if (family == ListFamily::Holidays)
            s.focus = ListFocus::Unchanged;
        else if (family == ListFamily::Phones && in.insertState && in.recordCount == 0)
            s.focus = ListFocus::SecondEditor;
        else
            s.focus = ListFocus::FirstEditor;
    } else if (!pageOfEmployee || (in.empInEditState && in.onOwnPage)) {
        s.focus = ListFocus::Grid;
    }
    return s;
}
