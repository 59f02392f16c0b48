#pragma once
// The routines that decide, in one place, which controls of the board window and of the list dialogs are
// enabled, editable, default or cancel buttons and focused. Each is run again whenever one of its inputs
// changes: UpdateMainControls at every logon, logoff and employee edit start and end; the list rules from
// the data module's data-source events and when a list dialog opens.

#include "ui/Controls.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Written only by UpdateMainControls; read by the list rules.
extern bool PhonesReadOnly, EmpGroupsReadOnly, HolidaysReadOnly, GroupsReadOnly;

// The controls one list family's rules set, editors in focus order; a control the family lacks stays null.
// Guarded, so that a rule run while a dialog is taken down skips the controls already gone.
struct ListControls {
    QPointer<zt::ui::TButton> insert, del, edit, refresh, post, cancel;
    QList<QPointer<QWidget>> editors;
    QPointer<QWidget> grid;
};

// A list dialog while it exists, with the controls it hands to its rules: the dialog fills this with its own
// typed members when it is made, so that the rules never look a control up by its name.
struct ListDialog {
    QPointer<QWidget> form;
    ListControls controls;
};
extern ListDialog FormHoliday, FormGroup;

void UpdateMainControls(bool editing);
void UpdateEmpEditButtons();
void UpdatePhoneRowButtons();
void UpdatePhoneButtons();
void UpdateEmpGroupRowButtons();
void UpdateEmpGroupButtons();
void UpdateHolidayRowButtons();
void UpdateHolidayButtons();
void UpdateGroupRowButtons();
void UpdateGroupButtons();

// The record panel's status list brought to these items by changes at its end only.
QStringList StatusItemsAfterEdit(QStringList current, const QStringList &items);
namespace zt::ui {
class TDBComboBox;
}
void SetStatusItems(zt::ui::TDBComboBox *box, const QStringList &items);
