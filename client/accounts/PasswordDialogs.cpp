/*
 * Builds the Set Password and Change Password forms from shared helpers: password boxes limited to
 * kPasswordBoxLength characters, a grid of labelled boxes above OK and Cancel, and the check that
 * the new password and its retype agree and are not empty. OK runs the form's OnClick, which sets
 * mrOk only once every check passes; otherwise it focuses the box at fault, shows an error and
 * leaves the dialog open. Cancel ends the dialog through its own modal result. The Show and Run
 * functions create a form, run it modally, copy the new password on OK and delete the form.
 */
#include "accounts/PasswordDialogs.h"

#include "accounts/PasswordCoder.h"
#include "common/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace zt::ui;

namespace {

QLineEdit *passwordBox(const char *name, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Typing stops at kPasswordBoxLength characters, so no password longer than that can be
    // entered.
    edit->setMaxLength(kPasswordBoxLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The boxes under their labels, then OK and Cancel; OK is the default button, Cancel cancels.
void layOut(TForm *form, const std::vector<std::pair<QString, QLineEdit *>> &boxes, TButton *&ok,
            TButton *&cancel) {
    auto *layout = new QVBoxLayout(form);
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[caption, box] : boxes) {
        auto *label = new QLabel(caption, form);
        // The buddy makes the label's "&" key, such as Alt+N, move the focus to its box.
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    layout->addLayout(grid);
    ok = new TButton(QStringLiteral("OK"), form);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    // Enter presses OK, but OK has no modal result: only OnClick's mrOk ends the dialog.
    ok->SetDefault(true);
    cancel = new TButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->SetCancel(true);
    // Cancel ends the dialog with mrCancel without running any check.
    cancel->SetModalResult(mrCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// The focus goes to the box first, then the message; the dialog stays open.
void refuse(TForm *form, QLineEdit *box, const QString &message) {
    form->SetActiveControl(box);
    ShowError(message);
}

// The checks both dialogs make on the new boxes, in their order; true when they pass.
bool newPasswordAccepted(TForm *form, QLineEdit *newBox, QLineEdit *retype) {
    // The match is checked before emptiness, so "abc" against an empty retype reports a mistype,
    // while two empty boxes pass this check and fail the next.
    if (newBox->text() != retype->text()) {
        refuse(form, newBox, QStringLiteral("New Password is mistyped!"));
        return false;
    }
    if (newBox->text().isEmpty()) {
        refuse(form, newBox, QStringLiteral("New Password cannot be empty!"));
        return false;
    }
    return true;
}

}  // namespace

TFormSetPassword::TFormSetPassword(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormSetPassword"));
    setWindowTitle(QStringLiteral("Set Password"));
    SetPosition(TPosition::ScreenCenter);
    EditNewPassword = passwordBox("EditNewPassword", this);
    EditNewPasswordRetype = passwordBox("EditNewPasswordRetype", this);
    layOut(this, {{QStringLiteral("&New Password:"), EditNewPassword},
                  {QStringLiteral("&Confirm New Password:"), EditNewPasswordRetype}},
           ButtonOK, ButtonCancel);
    // Every check runs from this handler; the forms have no other path to mrOk.
    ButtonOK->OnClick = [this](QObject *sender) { OnClick(sender); };
    SetActiveControl(EditNewPassword);
}

void TFormSetPassword::OnClick(QObject *) {
    if (newPasswordAccepted(this, EditNewPassword, EditNewPasswordRetype)) SetModalResult(mrOk);
}

TFormChangePassword::TFormChangePassword(QObject *owner, QString stored)
    : TForm(owner, TBorderStyle::Dialog), FOldPassword(std::move(stored)) {
    setObjectName(QStringLiteral("FormChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    SetPosition(TPosition::ScreenCenter);
    EditOldPassword = passwordBox("EditOldPassword", this);
    EditNewPassword = passwordBox("EditNewPassword", this);
    EditNewPasswordRetype = passwordBox("EditNewPasswordRetype", this);
    layOut(this, {{QStringLiteral("&Old Password:"), EditOldPassword},
                  {QStringLiteral("&New Password:"), EditNewPassword},
                  {QStringLiteral("&Confirm New Password:"), EditNewPasswordRetype}},
           ButtonOK, ButtonCancel);
    ButtonOK->OnClick = [this](QObject *sender) { OnClick(sender); };
    SetActiveControl(EditOldPassword);
}

void TFormChangePassword::OnClick(QObject *) {
    // Without a current password only an empty old-password box is right.
    const bool oldRight = IsNoPassword(FOldPassword) ? EditOldPassword->text().isEmpty()
                                                     : PasswordMatches(EditOldPassword->text(), FOldPassword);
    if (!oldRight) {
        refuse(this, EditOldPassword, QStringLiteral("Old Password is not correct!"));
        return;
    }
    // The new boxes are looked at only after the old password has passed.
    if (newPasswordAccepted(this, EditNewPassword, EditNewPasswordRetype)) SetModalResult(mrOk);
}

bool ShowSetPasswordDialog(QObject *owner, QString &newPassword) {
    auto *dialog = new TFormSetPassword(owner);
    const bool ok = dialog->ShowModal() == mrOk;
    // The text is read before the delete, since the box is destroyed along with its form.
    if (ok) newPassword = dialog->EditNewPassword->text();
    delete dialog;
    return ok;
}

bool RunChangePasswordDialog(QObject *owner, const QString &stored, QString &newPassword) {
    auto *dialog = new TFormChangePassword(owner, stored);
    const bool ok = dialog->ShowModal() == mrOk;
    if (ok) newPassword = dialog->EditNewPassword->text();
    delete dialog;
    return ok;
}
