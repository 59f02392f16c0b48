#pragma once
// What the Holidays and Groups dialogs need of the board window, which plugs it in (unset: nothing
// happens). The board links these dialogs, never the other way.

#include <functional>

class TFormHoliday;
class TFormGroup;

struct TListDialogHooks {
    // The list rules take the dialog's controls while it exists: the dialog when it is made, null when it goes.
    std::function<void(TFormHoliday *)> holidayDialog;
    std::function<void(TFormGroup *)> groupDialog;
    // The group tabs follow the group table; forcedRefresh reads the board again.
    std::function<void(bool keepPosition, bool forcedRefresh)> buildGroupTabs;
};
extern TListDialogHooks ListDialogHooks;
