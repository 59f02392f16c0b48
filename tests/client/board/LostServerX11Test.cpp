// The office's server stopped under a running client: an employee logged on at a real X server, her hot
// keys grabbed, watching the board. This program has the throwaway server to itself, so that it can stop it.
#include "AccountsFixture.h"

#include "hotkeys/HotKeys.h"
#include "XOtherClient.h"

#include <QTest>

#include <iostream>
#include <sstream>

#include <X11/keysym.h>

using zt::testing::kCtrlAlt;
using zt::testing::XOtherClient;

namespace {

using LostServer = zt::testing::AccountsTest<zt::testing::PostgresBackend>;

TEST_F(LostServer, OneBoxTheWindowClosesNothingIsWrittenAndTheKeysAreFreeAgain) {
    form->SetHotKeys(zt::hotkeys::CreateSystemHotKeys());
    ASSERT_TRUE(form->HotKeys()->Available()) << "this test runs under an X server";
    setEmployee(1, {{"EmpHotKeyLunch", int(kCtrlAlt | 'L')}});
    ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
    PerformLogon("Berg, Anna");
    ASSERT_EQ(DataMod->FUserKey, 1);
    ASSERT_FALSE(XOtherClient::KeyIsFree(XK_l, ControlMask | Mod1Mask)) << "her Lunch key is held";
    boxes.clear();
    const QByteArray settings = dirs.userSettingsFile();

    std::stringstream err;
    std::streambuf *const cerr = std::cerr.rdbuf(err.rdbuf());
    zt::testing::SharedPostgresCluster().stop();
    form->MinuteTick();  // the board's next refresh meets the stopped server
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 30000)) << "the board closed on the lost server";
    std::cerr.rdbuf(cerr);
    ASSERT_EQ(boxes.shown().size(), 1u) << "one error box";
    EXPECT_EQ(boxes.shown()[0].text, "The connection to the database server was lost. Zentary will close.");
    // The server's own words go to standard error, on one line.
    const QString said = QString::fromStdString(err.str());
    EXPECT_EQ(said.count('\n'), 1) << err.str();
    EXPECT_TRUE(said.startsWith("zentary: The connection to the database server was lost (")) << err.str();
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_l, ControlMask | Mod1Mask)) << "another program can take the key";
    EXPECT_FALSE(form->IdleHooksLoaded());
    EXPECT_EQ(dirs.userSettingsFile(), settings) << "the settings file is byte for byte as it was";
    EXPECT_FALSE(DataMod->TableEmp->State() != zt::db::dsBrowse) << "no record left in edit state";
}

}  // namespace
