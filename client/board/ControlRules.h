#pragma once
// The routines that decide, in one place, which controls of the board window and of the list dialogs are
// enabled, editable, default or cancel buttons and focused. Each is run again whenever one of its inputs
// changes: UpdateMainControls at every logon, logoff and employee edit start and end; the list rules from
// the data module's data-source events and when a list dialog opens.

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Written only by UpdateMainControls; read by the list rules.
extern bool PhonesReadOnly, EmpGroupsReadOnly, HolidaysReadOnly, GroupsReadOnly;

// The Holidays and Groups dialogs while they exist; their rules find the dialog's controls by name.
extern QPointer<QWidget> FormHoliday, FormGroup;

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
