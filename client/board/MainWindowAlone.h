#pragma once
// Whether the main window is the only window of the program open, as the commands that would otherwise
// act behind a dialog's back ask.

class QWidget;

// True when no visible window of the program is open besides the main window. Menus, tooltips, combo
// lists and the other popups (the arrival-time popup among them) do not count, nor does a window that
// bypasses the window manager (the tray icon's own). A window waiting for deletion still shows until it
// goes, and its going hides it.
bool MainWindowAlone(const QWidget *mainWindow);
