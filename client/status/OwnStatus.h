#pragma once
// The entry through which the In and Out hot keys and tray items open the Your Status dialog, with the
// status applied first and the return time asked. The dialog's side fills it in; while it is unset
// those two commands are refused like any command that cannot run now.

#include <QString>
#include <functional>

// Runs the dialog on the own employee record (current, in browse state); true when it ended with OK.
using OwnStatusDialogEntry = std::function<bool(const QString &status)>;
void SetOwnStatusDialogEntry(OwnStatusDialogEntry entry);
bool HasOwnStatusDialog();
bool RunOwnStatusDialog(const QString &status);
