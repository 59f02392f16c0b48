// A fresh office on a real X server (Xvfb): the administrator logs on from the Logon command without a
// dialog and sets the first password; an employee's logon then grabs her own hot keys on the display,
// with the real activity library loaded, and her logoff lets them go.
#include "AccountsFixture.h"

#include "accounts/FormLogon.h"
#include "accounts/PasswordDialogs.h"
#include "common/ACComboBox.h"
#include "hotkeys/HotKeys.h"
#include "status/FormStatus.h"

#include <QLineEdit>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib last: its macros clash with the headers above.
#include "XOtherClient.h"

using zt::testing::ModalSteps;
using zt::testing::XOtherClient;

namespace {

class LogonOnX11 : public zt::testing::AccountsTest<zt::testing::SqliteBackend> {};

TEST_F(LogonOnX11, TheAdministratorStartsTheOfficeAndAnEmployeeLogonGrabsHerHotKeys) {
    form->SetHotKeys(zt::hotkeys::CreateSystemHotKeys());
    hotKeys = nullptr;
    ASSERT_TRUE(form->HotKeys()->Available()) << "this test runs under an X server";
    form->SetActivityLibrary(std::make_unique<zt::activity::TActivityLibrary>());

    // A fresh office: no administrator password yet, so the Logon command asks nothing and the
    // administrator sets the first password.
    {
        ModalSteps steps;
        steps.never<TFormLogon>([](TFormLogon &d) { d.ButtonCancel->click(); });
        steps.when<TFormSetPassword>([](TFormSetPassword &d) {
            QTest::keyClicks(d.EditNewPassword, "boss");
            QTest::keyClicks(d.EditNewPasswordRetype, "boss");
            d.ButtonOK->click();
        });
        form->MenuItemLogon->trigger();
    }
    ASSERT_EQ(DataMod->FUserKey, 0);
    EXPECT_EQ(form->windowTitle(), "Zentary - Administrator");
    EXPECT_TRUE(PasswordMatches("boss", DataMod->TableMasterAdminPassword->AsString()));

    ModalSteps employee;
    employee.when<TFormLogon>([](TFormLogon &d) {
        d.EditName->lineEdit()->clear();
        QTest::keyClicks(d.EditName->lineEdit(), "ber");  // type-ahead fills in the rest
        QTest::keyClicks(d.EditPassword, "anna1");
        d.ButtonOK->click();
    });
    form->MenuItemLogon->trigger();
    ASSERT_EQ(DataMod->FUserKey, 1);
    EXPECT_EQ(form->windowTitle(), "Zentary - Anna Berg (Desk)");
    EXPECT_TRUE(form->IdleHooksLoaded()) << "the real activity library";
    EXPECT_FALSE(XOtherClient::KeyIsFree(XK_d, ControlMask | Mod1Mask)) << "Desk is hers";
    EXPECT_FALSE(XOtherClient::KeyIsFree(XK_i, ControlMask | Mod1Mask)) << "In is hers";
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_h, ControlMask | Mod1Mask)) << "Home has no key";

    // At the Desk, the logoff asks for the status to leave; OK keeps it.
    ModalSteps leave;
    auto asked = leave.when<TFormStatus>([](TFormStatus &d) { d.ButtonOK->click(); });
    form->MenuItemLogoff->trigger();
    EXPECT_TRUE(*asked);
    EXPECT_EQ(DataMod->FUserKey, -1);
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_d, ControlMask | Mod1Mask)) << "released at the logoff";
    EXPECT_FALSE(form->IdleHooksLoaded());
}

}  // namespace
