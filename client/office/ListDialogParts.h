#pragma once
// What the Holidays and Groups dialogs share: the six record buttons with their hints, the size kept in
// the settings, and the question before a pending insert or edit is given up.

#include "db/DataSetState.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

#include <QString>
#include <array>

class QBoxLayout;
class QGridLayout;

// The dialog's name and caption, a title bar with the system menu and the close button only, centred on
// the screen.
void SetUpListDialog(zt::ui::TForm *form, const QString &objectName, const QString &title);

// The record buttons in their order: Insert, Delete, Edit, Refresh, Post, Cancel.
using RecordButtons = std::array<zt::ui::TButton *, 6>;
// "BitBtn<list><verb>" with the hints for the record ("Holiday"), three to a row; Post and Cancel start
// disabled and Cancel is the cancel button.
QGridLayout *MakeRecordButtons(QWidget *form, const QString &list, const QString &record, RecordButtons &buttons);

// The Close button at the bottom right, the default button, ending the dialog with mrOk. Made after the
// record buttons, so that Enter goes to Post while an insert or edit is open.
zt::ui::TButton *AddCloseButton(QWidget *form, QBoxLayout *layout);

// The form's height and width from and to "<section>\Height" and "<section>\Width"; a missing value keeps
// the size the form has.
void ReadDialogSize(QWidget *form, const QString &section);
void WriteDialogSize(const QWidget *form, const QString &section);

// The grid at least as wide as its columns, so that none of them is cut.
void FitGridColumns(zt::ui::TDBGrid *grid);

// The close query of a list dialog over a table in the given state: a pending insert or edit asks first
// (OK gives it up, Cancel keeps the dialog open); browsing closes without a question.
bool ListDialogCanClose(zt::db::DataSetState state, const QString &record);
