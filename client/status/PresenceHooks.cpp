/*
 * Wraps each hook of the global PresenceHooks so that callers need not test it. An unset void hook
 * is skipped, and an unset loadIdleHooks reports false.
 */
#include "status/PresenceHooks.h"

TPresenceHooks PresenceHooks;

bool LoadIdleHooks() { return PresenceHooks.loadIdleHooks && PresenceHooks.loadIdleHooks(); }
void UnloadIdleHooks() {
    if (PresenceHooks.unloadIdleHooks) PresenceHooks.unloadIdleHooks();
}
// The negation makes an unset hook count as success, the opposite of LoadIdleHooks, where unset
// means not loaded.
bool RegisterHotKeys() { return !PresenceHooks.registerHotKeys || PresenceHooks.registerHotKeys(); }
void UnregisterHotKeys() {
    if (PresenceHooks.unregisterHotKeys) PresenceHooks.unregisterHotKeys();
}
void ShowTrayStatusMenu() {
    if (PresenceHooks.showTrayStatusMenu) PresenceHooks.showTrayStatusMenu();
}
void HideTrayStatusMenu() {
    if (PresenceHooks.hideTrayStatusMenu) PresenceHooks.hideTrayStatusMenu();
}
bool CanEditHotKeys() { return bool(PresenceHooks.editHotKeys); }
void EditHotKeys(QObject *owner, bool editable) {
    if (PresenceHooks.editHotKeys) PresenceHooks.editHotKeys(owner, editable);
}
