#pragma once
// The Logon dialog: the administrator and every employee in one sorted type-ahead name box, a password
// box and Save Password. It checks the name and the password; DoLogon (accounts/Logon.h) shows it and
// logs the chosen account on.

#include "accounts/Logon.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QString>
#include <vector>

class QCheckBox;
class QLineEdit;
class TACComboBox;

class TFormLogon : public zt::ui::TForm {
    Q_OBJECT
public:
    // One entry of the name box: the account and its stored password form when the list was built.
    // A member type: the Select Recipients dialog has an entry type of the same name.
    struct TEmpInfo {
        int Key = kNobodyKey;
        QString Password;
    };

    explicit TFormLogon(QObject *owner);

    TACComboBox *EditName;
    QLineEdit *EditPassword;
    QCheckBox *CheckBoxSavePassword;
    zt::ui::TButton *ButtonOK, *ButtonCancel;

    // "admin" and every employee of TableEmpKey, in case-blind order.
    void LoadUserList();
    const std::vector<TEmpInfo> &Entries() const { return entries_; }
    // Shows the saved password of this account as a placeholder: untouched, and with that account still
    // chosen, it counts as the saved password. Typing in the box or choosing another name drops it.
    void ShowSavedPassword(int key);
    bool SavedPasswordShown() const { return placeholderKey_ != kNobodyKey; }
    // What OK chose, to be saved once the logon succeeds.
    TSavedLogonChoice Choice() const;

    void OnClick(QObject *sender);
    void OnChange(QObject *sender);

private:
    void dropPlaceholder();
    // A chosen name's own account, or why not: false after the message.
    bool refuseSharedName(const QString &name, int key);

    QString FPassword;
    int FLastIndex = -2;  // nothing handled yet
    std::vector<TEmpInfo> entries_;
    int placeholderKey_ = kNobodyKey;
};
