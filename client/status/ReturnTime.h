#pragma once
// The editors' side of a status change on the employee row in edit state: the Return dialog's entry
// point, and the helpers that ask it for a new return time.

#include "datetime/DateTime.h"

#include <QString>
#include <functional>

class QWidget;

// The Return dialog: the new return time after OK, the current one otherwise. Unset, the return time
// stays as it is.
using ReturnDialogEntry =
    std::function<zt::datetime::TDateTime(QWidget *owner, bool focusTime, zt::datetime::TDateTime current)>;
void SetReturnDialogEntry(ReturnDialogEntry entry);

// Edits the current employee's return time with the Return dialog and refreshes its texts; the row must be
// in edit state.
void AskReturnTime(QWidget *owner, bool focusTime);
// A status picked in an editor while the employee row is edited: its defaults, the return button's state,
// and for In and Out the Return dialog, after which the focus goes to focusControl.
void StatusChanged(QWidget *form, const QString &status, QWidget *returnButton, QWidget *focusControl);
