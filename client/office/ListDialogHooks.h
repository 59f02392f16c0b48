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

// The dialog is known to the list rules from its making to its end, whichever way it ends.
template <class Form>
class RegisteredListDialog {
public:
    RegisteredListDialog(std::function<void(Form *)> TListDialogHooks::*hook, Form *form) : hook_(hook) {
        tell(form);
    }
    ~RegisteredListDialog() { tell(nullptr); }
    RegisteredListDialog(const RegisteredListDialog &) = delete;
    RegisteredListDialog &operator=(const RegisteredListDialog &) = delete;

private:
    void tell(Form *form) const {
        if (ListDialogHooks.*hook_) (ListDialogHooks.*hook_)(form);
    }
    std::function<void(Form *)> TListDialogHooks::*hook_;
};
