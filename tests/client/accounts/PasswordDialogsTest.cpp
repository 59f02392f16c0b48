// The Set Password and Change Password dialogs, driven as the user does.
#include "accounts/PasswordCoder.h"
#include "accounts/PasswordDialogs.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using zt::testing::OnNextModal;

namespace {

// One run of a password dialog as the test saw it: whether it closed with OK, the password handed
// back, the texts of the message boxes in the order shown, and the object name of the dialog's
// active control right after OK.
struct Outcome {
    bool ok = false;
    QString password;
    QStringList errors;
    QString focusedAfterFirstError;
};

// Types the boxes, presses OK, and, while an error keeps the dialog open, Cancel.
template <class Dialog>
void fillAndConfirm(Dialog &d, const std::vector<std::pair<QLineEdit *, const char *>> &boxes, Outcome &out,
                    zt::ui::MessageBoxRecorder &recorder) {
    // keyClicks goes through each line edit's own key handling, so limits such as a maximum length
    // apply just as they would to a user typing.
    for (const auto &[box, text] : boxes) QTest::keyClicks(box, text);
    d.ButtonOK->click();
    // recorder.shown() lists every box since the recorder was made; each case builds a fresh
    // recorder, so only this run's errors land in out.errors.
    for (const auto &box : recorder.shown()) out.errors << box.text;
    // The active control is read right after OK. When OK was refused, this is the box the dialog
    // moved the focus to for its error.
    if (QWidget *focus = d.ActiveControl()) out.focusedAfterFirstError = focus->objectName();
    // A refused OK leaves the modal dialog open, so Cancel is what ends it and lets the Show/Run
    // call return. After a successful OK the dialog is already closed and nothing more is pressed.
    if (!out.errors.isEmpty()) d.ButtonCancel->click();
}

// Each case types both boxes and presses OK. An empty pair and a differing retype are refused with
// one box each, while two blanks are taken as a password.
TEST(PasswordDialogs, SetPasswordChecksTheTwoBoxes) {
    struct Case {
        const char *typed, *retyped;
        // nullptr means OK is expected to close the dialog with no message box.
        const char *error;  // nullptr: OK
    } cases[] = {
        {"", "", "New Password cannot be empty!"},
        {"secret", "secreT", "New Password is mistyped!"},
        {"secret", "", "New Password is mistyped!"},
        {"  ", "  ", nullptr},  // blanks are a password
        {"secret", "secret", nullptr},
    };
    for (const Case &c : cases) {
        // A recorder per case, so boxes from an earlier case never count toward this one.
        zt::ui::MessageBoxRecorder boxes;
        Outcome out;
        OnNextModal<TFormSetPassword>([&](TFormSetPassword &d) {
            fillAndConfirm(d, {{d.EditNewPassword, c.typed}, {d.EditNewPasswordRetype, c.retyped}}, out, boxes);
        });
        // Seeded with a marker, so a cancelled dialog can be shown to leave the out parameter
        // untouched.
        QString password = "unchanged";
        out.ok = ShowSetPasswordDialog(nullptr, password);
        if (c.error) {
            EXPECT_FALSE(out.ok) << c.typed;
            EXPECT_EQ(out.errors, QStringList{c.error}) << c.typed;
            // Both the empty and the mistyped error put the focus on the first new-password box,
            // not on the retype box.
            EXPECT_EQ(out.focusedAfterFirstError, "EditNewPassword") << c.typed;
            EXPECT_EQ(password, "unchanged") << "Cancel leaves it";
        } else {
            EXPECT_TRUE(out.ok) << c.typed;
            EXPECT_TRUE(out.errors.isEmpty()) << c.typed;
            EXPECT_EQ(password, c.typed);
        }
    }
}

// The old password is checked before the new ones. In the case "wrong", "a", "b" the new boxes
// also differ, yet only "Old Password is not correct!" is shown. A case-changed old password
// ("OLD1") is refused too.
TEST(PasswordDialogs, ChangePasswordChecksTheCurrentPasswordFirst) {
    const QString stored = EncodePassword("old1", 4);
    struct Case {
        QString stored;
        const char *old, *typed, *retyped;
        const char *error, *focus;
    } cases[] = {
        {stored, "wrong", "a", "b", "Old Password is not correct!", "EditOldPassword"},
        {stored, "", "a", "a", "Old Password is not correct!", "EditOldPassword"},
        {stored, "OLD1", "a", "a", "Old Password is not correct!", "EditOldPassword"},
        {stored, "old1", "a", "b", "New Password is mistyped!", "EditNewPassword"},
        {stored, "old1", "", "", "New Password cannot be empty!", "EditNewPassword"},
        {stored, "old1", "new1", "new1", nullptr, nullptr},
        {stored, "old1", "old1", "old1", nullptr, nullptr},  // the same again closes with OK
        {QString(), "x", "new1", "new1", "Old Password is not correct!", "EditOldPassword"},
        {QString(), "", "new1", "new1", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        zt::ui::MessageBoxRecorder boxes;
        Outcome out;
        OnNextModal<TFormChangePassword>([&](TFormChangePassword &d) {
            fillAndConfirm(d, {{d.EditOldPassword, c.old}, {d.EditNewPassword, c.typed}, {d.EditNewPasswordRetype, c.retyped}},
                           out, boxes);
        });
        QString password;
        // The typed old password is checked against c.stored. With an empty stored form, only an
        // empty old password gets through, as the last two cases show: "x" is refused and "" is
        // accepted.
        out.ok = RunChangePasswordDialog(nullptr, c.stored, password);
        // The label on each failure message, e.g. "old1 -> new1".
        const std::string what = std::string(c.old) + " -> " + c.typed;
        if (c.error) {
            EXPECT_FALSE(out.ok) << what;
            EXPECT_EQ(out.errors, QStringList{c.error}) << what;
            EXPECT_EQ(out.focusedAfterFirstError, c.focus) << what;
        } else {
            EXPECT_TRUE(out.ok) << what;
            EXPECT_TRUE(out.errors.isEmpty()) << what;
            EXPECT_EQ(password, c.typed) << what;
        }
    }
}

// Both dialogs are shown so that their layout is done before clipping is measured. Then every
// password box is shown to cut typing at eleven characters and to mask its echo.
TEST(PasswordDialogs, NoBoxTakesMoreThanElevenCharactersAndEveryTextFits) {
    TFormChangePassword change(nullptr, QString());
    TFormSetPassword set(nullptr);
    // The casts give both entries the common TForm pointer type that the braced list needs.
    for (zt::ui::TForm *form : {static_cast<zt::ui::TForm *>(&change), static_cast<zt::ui::TForm *>(&set)}) {
        form->show();
        EXPECT_EQ(zt::testing::ClippedControls(form), std::vector<std::string>{}) << form->windowTitle().toStdString();
    }
    EXPECT_EQ(change.windowTitle(), "Change Password");
    EXPECT_EQ(set.windowTitle(), "Set Password");
    for (QLineEdit *box : {change.EditOldPassword, change.EditNewPassword, change.EditNewPasswordRetype,
                           set.EditNewPassword, set.EditNewPasswordRetype}) {
        // Twelve characters are typed and the twelfth is dropped, so "12345678901" remains.
        QTest::keyClicks(box, "123456789012");
        EXPECT_EQ(box->text(), "12345678901") << box->objectName().toStdString();
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    }
}

}  // namespace
