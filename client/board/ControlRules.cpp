/*
 * Puts the states computed by the rule functions onto the main window's and list dialogs' real
 * controls. Each list gathers its inputs from its table and read-only flag and gets a ListStates.
 * applyRowRule then sets only the row buttons, while applyFullRule sets every control and possibly
 * the focus. UpdateMainControls stores the read-only flags before it calls the phone and
 * membership updates that read them; the holiday and group updates do nothing while their dialog
 * is closed.
 */
#include "board/ControlRules.h"

#include "board/ControlStates.h"
#include "board/MainForm.h"
#include "common/ControlEditable.h"
#include "data/DataMod.h"
#include "status/StatusRules.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

using zt::db::dsEdit;
using zt::db::dsInsert;

// Set by UpdateMainControls and read when each list's states are computed; they start true, so the
// lists are read-only until the first update.
bool PhonesReadOnly = true, EmpGroupsReadOnly = true, HolidaysReadOnly = true, GroupsReadOnly = true;
// The dialogs' controls; a null form means the dialog is not open.
ListDialog FormHoliday, FormGroup;

namespace {

bool inEditOrInsert(const zt::db::TTable *table) {
    return table->State() == dsEdit || table->State() == dsInsert;
}

void setActive(QWidget *control) {
    if (auto *form = zt::ui::ParentForm(control)) form->SetActiveControl(control);
}

void applyRowRule(ListFamily family, const ListControls &c, const ListStates &s) {
    // The insert button is set here only when InsertIsRowRule puts it among the family's row
    // buttons.
    if (InsertIsRowRule(family) && c.insert) c.insert->setEnabled(s.insertEnabled);
    if (c.del) c.del->setEnabled(s.deleteEnabled);
    if (c.edit) c.edit->setEnabled(s.editEnabled);
}

void applyFullRule(ListFamily family, const ListControls &c, const ListStates &s) {
    // These lists sit on the employee page, so the employee Post and Cancel buttons take or lose
    // their default and cancel roles here instead of the insert button being set.
    if (family == ListFamily::Phones || family == ListFamily::Memberships) {
        MainForm->BitBtnEmpPost->SetDefault(s.empButtonsDefault);
        MainForm->BitBtnEmpCancel->SetCancel(s.empButtonsDefault);
    } else if (c.insert) {
        c.insert->setEnabled(s.insertEnabled);
    }
    applyRowRule(family, c, s);
    if (c.refresh) c.refresh->setEnabled(s.refreshEnabled);
    if (c.post) {
        c.post->setEnabled(s.postEnabled);
        c.post->SetDefault(s.postEnabled);
    }
    if (c.cancel) {
        c.cancel->setEnabled(s.cancelEnabled);
        c.cancel->SetCancel(s.cancelEnabled);
    }
    for (QWidget *editor : c.editors)
        if (editor) SetControlEditable(editor, s.editable);
    if (c.grid) c.grid->setEnabled(s.gridEnabled);
    // editors.value past the end gives null, which focus skips, so a list with one editor ignores
    // SecondEditor.
    auto focus = [](QWidget *control) {
        if (control) setActive(control);
    };
    switch (s.focus) {
    case ListFocus::Unchanged: break;
    case ListFocus::Grid: focus(c.grid); break;
    case ListFocus::FirstEditor: focus(c.editors.value(0)); break;
    case ListFocus::SecondEditor: focus(c.editors.value(1)); break;
    }
}

// The dialogs pass limit 0 and page -1; empInEditState always reads the employee table, whichever
// table is given.
ListInputs inputsOf(const zt::db::TTable *table, bool inEdit, bool readOnly, int limit, int page) {
    ListInputs in;
    in.inEdit = inEdit;
    in.insertState = table->State() == dsInsert;
    in.readOnly = readOnly;
    in.empty = table->IsEmpty();
    in.recordCount = table->RecordCount();
    in.limit = limit;
    in.empInEditState = DataMod->TableEmp->State() == dsEdit;
    in.onOwnPage = MainForm && MainForm->TabbedNotebookEmp->currentIndex() == page;
    return in;
}

ListControls phoneControls() {
    TMainForm &f = *MainForm;
    return {f.BitBtnPhoneInsert, f.BitBtnPhoneDelete, f.BitBtnPhoneEdit, f.BitBtnPhoneRefresh,
            f.BitBtnPhonePost,   f.BitBtnPhoneCancel, {f.DBComboBoxType, f.DBEditNumber}, f.DBGridPhone};
}
ListStates phoneStates() {
    const zt::db::TTable *t = DataMod->TablePhone;
    return ListStatesFor(ListFamily::Phones, inputsOf(t, inEditOrInsert(t), PhonesReadOnly, 4, 1));
}

ListControls empGroupControls() {
    TMainForm &f = *MainForm;
    return {f.BitBtnEmpGroupInsert, f.BitBtnEmpGroupDelete, nullptr, f.BitBtnEmpGroupRefresh,
            f.BitBtnEmpGroupPost,   f.BitBtnEmpGroupCancel, {f.DBLookupComboBoxGroup}, f.DBGridEmpGroup};
}
ListStates empGroupStates() {
    const zt::db::TTable *t = DataMod->TableEmpGroup;
    // Only insert state counts as editing for memberships, and the limit is the group table's row
    // count.
    return ListStatesFor(ListFamily::Memberships, inputsOf(t, t->State() == dsInsert, EmpGroupsReadOnly,
                                                           DataMod->TableGroupName->RecordCount(), 3));
}

ListStates dialogStates(ListFamily family, const zt::db::TTable *t, bool readOnly) {
    return ListStatesFor(family, inputsOf(t, inEditOrInsert(t), readOnly, 0, -1));
}

}  // namespace

QStringList StatusItemsAfterEdit(QStringList current, const QStringList &items) {
    // The selectable six never change; only the end of the list is edited, so the rule can run again freely.
    const qsizetype fixed = kSelectableStatuses.size();
    // From the end, tail entries missing from the wanted tail are removed; then each wanted item
    // not at its place is inserted there. Example: current tail X,Y and wanted tail Y,Z: X is
    // removed, Y matches, Z is inserted after it.
    for (qsizetype i = current.size() - 1; i >= fixed; --i)
        if (!items.mid(fixed).contains(current[i])) current.removeAt(i);
    for (qsizetype i = fixed; i < items.size(); ++i)
        if (i >= current.size() || current[i] != items[i]) current.insert(i, items[i]);
    return current;
}

void SetStatusItems(zt::ui::TDBComboBox *box, const QStringList &items) {
    const QStringList now = box->Items();
    const QStringList next = StatusItemsAfterEdit(now, items);
    // The box is only reset when its list differs.
    if (next != now) box->SetItems(next);
}

void UpdateMainControls(bool editing) {
    TMainForm &f = *MainForm;
    TDataMod &d = *DataMod;
    ChangeGuard guard(MainForm);

    MainControlInputs in;
    in.userKey = d.FUserKey;
    in.hasRows = !d.TableEmp->IsEmpty();
    // With no rows the fields are not read: the key is 0 and the status empty.
    in.currentEmpKey = in.hasRows ? d.TableEmpEmpKey->AsInteger() : 0;
    in.currentStatus = in.hasRows ? d.TableEmpEmpStatus->AsString() : QString();
    in.editing = editing;
    in.notebookPage = f.TabbedNotebookEmp->currentIndex();
    // Refreshed before FMyCanChangeStatus is read below, and only while the row is not in edit
    // state.
    if (in.userKey > 0 && in.hasRows && in.currentEmpKey == in.userKey && d.TableEmp->State() != dsEdit)
        f.RefreshMyStatus();
    in.myCanChangeStatus = d.FMyCanChangeStatus;
    const MainControlStates s = MainControlsFor(in);

    // Only for key 0 or below is the computed flag stored back; a logged-on user's flag is left
    // unchanged here.
    if (in.userKey <= 0) d.FMyCanChangeStatus = s.myCanChangeStatus;
    // Visibility and enabling are touched only when the rule says the status box changes.
    if (s.statusBoxChanges) {
        f.ComboBoxStatus->setVisible(s.statusBoxShown);
        f.ComboBoxStatus->setEnabled(s.statusBoxShown);
    }

    f.MenuItemLogon->setEnabled(s.logon);
    f.MenuItemLogoff->setEnabled(s.logoff);
    f.MenuItemChangePassword->setEnabled(s.changePassword);
    f.MenuItemPrint->setEnabled(s.print);
    HolidaysReadOnly = s.holidaysReadOnly;
    GroupsReadOnly = s.groupsReadOnly;
    f.MenuItemEMail->setEnabled(s.mailSwitch);
    f.BitBtnEmpInsert->setEnabled(s.empInsert);
    UpdateEmpEditButtons();
    f.BitBtnEmpRefresh->setEnabled(s.empRefresh);
    f.BitBtnHome->setEnabled(s.home);
    SetControlEditable(f.EditGoTo, s.goToEditable);
    f.PanelView->setEnabled(s.viewLine);
    f.LabelView->setEnabled(s.viewLine);
    f.BitBtnEmpPost->SetDefault(s.empPost);
    f.BitBtnEmpPost->setEnabled(s.empPost);
    f.BitBtnEmpCancel->SetCancel(s.empCancel);
    f.BitBtnEmpCancel->setEnabled(s.empCancel);
    f.TabControlEmpList->setEnabled(s.groupTabs);
    SetControlEditable(f.DBEditLastName, s.namesEditable);
    SetControlEditable(f.DBEditFirstName, s.namesEditable);
    SetStatusItems(f.DBComboBoxStatus, s.statusItems);
    SetControlEditable(f.DBComboBoxStatus, s.statusEditable);
    f.BitBtnCalendar->setEnabled(s.calendar);
    SetControlEditable(f.DBEditRemark, s.remarkEditable);
    SetControlEditable(f.DBMemo1, s.ownFieldsEditable);
    // The flags go in before the matching Update calls, which read them through phoneStates and
    // empGroupStates.
    PhonesReadOnly = s.phonesReadOnly;
    UpdatePhoneButtons();
    SetControlEditable(f.DBEditEMail, s.ownFieldsEditable);
    EmpGroupsReadOnly = s.empGroupsReadOnly;
    UpdateEmpGroupButtons();
    SetControlEditable(f.DBEditArrivalTime, s.ownFieldsEditable);
    f.ButtonSetPassword->setEnabled(s.ownFieldsEditable);
    f.DBCheckBoxPrivileged->setEnabled(s.privilegedBox);
    for (auto [upDown, edit] : {std::pair{f.UpDownLunchDuration, f.EditLunchDuration},
                                {f.UpDownBreakDuration, f.EditBreakDuration}, {f.UpDownIdleTime, f.EditIdleTime}}) {
        upDown->setEnabled(s.ownFieldsEditable);
        SetControlEditable(edit, s.ownFieldsEditable);
    }
    f.DBCheckBoxMarkIdle->setEnabled(s.ownFieldsEditable);
    f.DBCheckBoxAutoDesk->setEnabled(s.ownFieldsEditable);
    f.DBCheckBoxShowTime->setEnabled(s.showTimeBox);
    f.DBCheckBoxStartMin->setEnabled(s.ownFieldsEditable);
    f.DBGridEmp->setEnabled(s.board);
    f.UpdateTrayStatusItems();

    switch (s.focus) {
    case MainFocus::FirstName: f.SetActiveControl(f.DBEditFirstName); break;
    case MainFocus::NotebookPage: f.FocusNotebookPage(); break;
    case MainFocus::StatusPage:
        // Page 0 is shown before the status box takes the focus.
        f.TabbedNotebookEmp->setCurrentIndex(0);
        f.SetActiveControl(f.DBComboBoxStatus);
        break;
    case MainFocus::Grid: f.SetActiveControl(f.DBGridEmp); break;
    }
}

void UpdateEmpEditButtons() {
    TMainForm &f = *MainForm;
    TDataMod &d = *DataMod;
    const bool empty = d.TableEmp->IsEmpty();
    // False on an empty table, where the key field is not read.
    const bool own = !empty && d.TableEmpEmpKey->AsInteger() == d.FUserKey;
    const EmpEditButtons b =
        EmpEditButtonsFor(d.TableEmp->State() == dsEdit, empty, d.FUserKey == 0, d.FMyCanChangeStatus, own);
    f.BitBtnEmpDelete->setEnabled(b.deleteEnabled);
    f.BitBtnEmpEdit->setEnabled(b.editEnabled);
}

void UpdatePhoneRowButtons() { applyRowRule(ListFamily::Phones, phoneControls(), phoneStates()); }

void UpdatePhoneButtons() {
    ChangeGuard guard(MainForm);
    applyFullRule(ListFamily::Phones, phoneControls(), phoneStates());
}

void UpdateEmpGroupRowButtons() { applyRowRule(ListFamily::Memberships, empGroupControls(), empGroupStates()); }

void UpdateEmpGroupButtons() { applyFullRule(ListFamily::Memberships, empGroupControls(), empGroupStates()); }

void UpdateHolidayRowButtons() {
    // Nothing to update while the holiday dialog is closed.
    if (!FormHoliday.form) return;
    applyRowRule(ListFamily::Holidays, FormHoliday.controls,
                 dialogStates(ListFamily::Holidays, DataMod->TableHoliday, HolidaysReadOnly));
}

void UpdateHolidayButtons() {
    if (!FormHoliday.form) return;
    applyFullRule(ListFamily::Holidays, FormHoliday.controls,
                  dialogStates(ListFamily::Holidays, DataMod->TableHoliday, HolidaysReadOnly));
}

void UpdateGroupRowButtons() {
    // Nothing to update while the group dialog is closed.
    if (!FormGroup.form) return;
    applyRowRule(ListFamily::Groups, FormGroup.controls,
                 dialogStates(ListFamily::Groups, DataMod->TableGroupName, GroupsReadOnly));
}

void UpdateGroupButtons() {
    if (!FormGroup.form) return;
    applyFullRule(ListFamily::Groups, FormGroup.controls,
                  dialogStates(ListFamily::Groups, DataMod->TableGroupName, GroupsReadOnly));
}
