#pragma once
// The own-status side of the main window that an employee edit pauses and resumes: the activity library,
// the own hot keys and the tray status menu. The logon side fills these in; an unset entry does nothing,
// and an unset registerHotKeys counts as every key registered.

#include <QObject>
#include <functional>

struct TPresenceHooks {
    std::function<bool()> loadIdleHooks;     // true when the activity library is loaded
    std::function<void()> unloadIdleHooks;
    std::function<bool()> registerHotKeys;   // the current record's six hot keys; true when all were taken
    std::function<void()> unregisterHotKeys;
    std::function<void()> showTrayStatusMenu, hideTrayStatusMenu;
    // The Hotkeys dialog on the current record's hot-key fields, owned by the given form.
    std::function<void(QObject *owner, bool editable)> editHotKeys;
};

extern TPresenceHooks PresenceHooks;

// The hooks' calls, with their unset behaviour.
bool LoadIdleHooks();
void UnloadIdleHooks();
bool RegisterHotKeys();
void UnregisterHotKeys();
void ShowTrayStatusMenu();
void HideTrayStatusMenu();
// Whether there is a Hotkeys dialog to send a refused key to.
bool CanEditHotKeys();
void EditHotKeys(QObject *owner, bool editable);
