#pragma once
// The two password dialogs: Set Password takes a new password typed twice; Change Password first checks
// the current one against the account's stored form. Neither stores anything: the caller encodes the new
// password and stores it.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QString>

class QLineEdit;

class TFormSetPassword : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormSetPassword(QObject *owner);

    QLineEdit *EditNewPassword, *EditNewPasswordRetype;
    zt::ui::TButton *ButtonOK, *ButtonCancel;

    void OnClick(QObject *sender);
};

class TFormChangePassword : public zt::ui::TForm {
    Q_OBJECT
public:
    // stored: the account's stored password form; empty when the account has none.
    TFormChangePassword(QObject *owner, QString stored);

    QLineEdit *EditOldPassword, *EditNewPassword, *EditNewPasswordRetype;
    zt::ui::TButton *ButtonOK, *ButtonCancel;

    void OnClick(QObject *sender);

private:
    QString FOldPassword;  // the stored form, never a decoded password
};

// Longest password a box takes.
inline constexpr int kPasswordBoxLength = 11;

// OK: newPassword := the typed password, true. Cancel: newPassword unchanged, false.
bool ShowSetPasswordDialog(QObject *owner, QString &newPassword);
// The same for a change of the account whose stored form is given. The new password may be the current
// one again: the caller tells that with PasswordMatches and then stores nothing.
bool RunChangePasswordDialog(QObject *owner, const QString &stored, QString &newPassword);
