// The own status on a real X server (Xvfb): the real board window with its X11 hot keys and the real
// activity library, the client's tick counter moved on so that no test waits for the idle limit.
#include "AccountsFixture.h"

#include "hotkeys/HotKeys.h"
#include "status/TickRules.h"
#include "TickCount.h"
#include "XInput.h"
#include "ui/Timers.h"
#include "WidgetTesting.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <functional>
#include <utility>

using zt::testing::Becomes;
using zt::testing::kCtrlAlt;

namespace {

template <typename BackendT>
class PresenceOnX11Of : public zt::testing::AccountsTest<BackendT> {
protected:
    void SetUp() override {
        zt::testing::AccountsTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        this->form->SetHotKeys(zt::hotkeys::CreateSystemHotKeys());
        this->hotKeys = nullptr;
        ASSERT_TRUE(this->form->HotKeys()->Available()) << "this test runs under an X server";
        this->form->SetActivityLibrary(std::make_unique<zt::activity::TActivityLibrary>());
        // From the fixture's reading, so that the idle limits of the tests fall across the counter's wrap.
        zt::testing::RunTickCountFrom(this->tickCount, &moved);
    }
    void TearDown() override {
        if (DataMod && DataMod->FUserKey > 0) this->logOffAndRelease();
        zt::testing::AccountsTest<BackendT>::TearDown();
    }
    void logOnAnna() {
        ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
        PerformLogon("Berg, Anna");
        ASSERT_EQ(DataMod->FUserKey, 1);
        ASSERT_TRUE(this->form->IdleHooksLoaded()) << "the real activity library";
    }
    // The client's tick counter moved on (or back) by this much since the library's load.
    void moveClock(int ms) { moved = ms; }
    int moved = 0;
    QString checkedTrayItem() {
        QString checked;
        for (QAction *item : this->form->MenuItemTrayStatusMenu->actions())
            if (item->isChecked()) checked += item->text().mid(1);
        return checked;
    }
};
using PresenceOnX11 = PresenceOnX11Of<zt::testing::SqliteBackend>;

TEST_F(PresenceOnX11, AHotKeySetsTheStatusWhileAnotherWindowHasTheFocus) {
    setEmployee(1, {{"EmpHotKeyLunch", int(kCtrlAlt | 'L')}});
    logOnAnna();
    QWidget elsewhere;
    elsewhere.setWindowTitle("another program");
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.isActiveWindow(); })) << "the other window became active";

    ASSERT_TRUE(zt::testing::Xdotool({"key", "ctrl+alt+l"}));
    ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString("Lunch"))) << "my status";
    EXPECT_EQ(checkedTrayItem(), "Lunch");
    EXPECT_EQ(form->windowTitle(), "Zentary - Anna Berg (Lunch)");
    EXPECT_EQ(form->ComboBoxStatus->currentText(), "Lunch");
    EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
    EXPECT_TRUE(elsewhere.isActiveWindow()) << "a status stored at once takes no focus";

    ASSERT_TRUE(zt::testing::Xdotool({"key", "ctrl+alt+d"}));
    ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString("Desk"))) << "my status";
    EXPECT_EQ(checkedTrayItem(), "Desk");
    EXPECT_EQ(form->windowTitle(), "Zentary - Anna Berg (Desk)");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PresenceOnX11, IdleAfterTheLimitAndAtTheDeskAgainAtTheNextInput) {
    setEmployee(1, {{"EmpMarkIdle", true}, {"EmpIdleTime", 10}});
    logOnAnna();
    setEmployee(1, {{"EmpRemark", "call me"}});
    ASSERT_TRUE(zt::testing::MovePointer());  // the last input is now
    moveClock(10 * 60000 - 10000);
    form->MinuteTick();
    EXPECT_EQ(DataMod->FMyStatus, "Desk") << "not yet ten minutes";

    moveClock(10 * 60000 + 1000);
    form->MinuteTick();
    EXPECT_EQ(DataMod->FMyStatus, "Idle");
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Idle");
    EXPECT_EQ(DataMod->TableEmpEmpReturn->AsDateTime(), zt::datetime::kNoReturnDate);
    EXPECT_EQ(form->ComboBoxStatus->count(), 7);
    EXPECT_EQ(form->ComboBoxStatus->currentText(), "Idle");
    EXPECT_EQ(checkedTrayItem(), "");
    EXPECT_EQ(form->windowTitle(), "Zentary - Anna Berg (Idle)");
    EXPECT_TRUE(form->Timers->Armed(1));

    ASSERT_TRUE(zt::testing::MovePointer());
    ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString("Desk"))) << "my status";
    EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), "call me") << "back from Idle keeps the remark";
    EXPECT_EQ(form->ComboBoxStatus->count(), 6);
    EXPECT_EQ(checkedTrayItem(), "Desk");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PresenceOnX11, AutoDeskBringsLunchBackToTheDeskAtTheNextInput) {
    setEmployee(1, {{"EmpAutoDesk", true}, {"EmpIdleTime", 10}});
    logOnAnna();
    // Lunch was chosen the idle limit ago: the library reports input only from now on, not the input of a
    // moment ago (another test's).
    moveClock(-(10 * 60000));
    form->MenuItemTrayLunch->trigger();
    moveClock(0);
    ASSERT_EQ(DataMod->FMyStatus, "Lunch");
    setEmployee(1, {{"EmpRemark", "back at two"}});
    QTest::qWait(50);
    ASSERT_EQ(DataMod->FMyStatus, "Lunch") << "no notice without input";
    ASSERT_TRUE(zt::testing::MovePointer());
    ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString("Desk"))) << "my status";
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Desk");
    EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), "") << "Auto Desk clears the remark";
    EXPECT_EQ(checkedTrayItem(), "Desk");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PresenceOnX11, InputWithinTheIdleLimitOfLunchBringsNoNotice) {
    setEmployee(1, {{"EmpAutoDesk", true}, {"EmpIdleTime", 10}});
    logOnAnna();
    form->MenuItemTrayLunch->trigger();
    ASSERT_TRUE(zt::testing::MovePointer());
    QTest::qWait(200);
    EXPECT_EQ(DataMod->FMyStatus, "Lunch");
}

// The office on PostgreSQL, as another workstation shares it.
class PresenceOnX11Postgres : public PresenceOnX11Of<zt::testing::PostgresBackend> {
protected:
    // Anna (idle time a minute) chose Lunch more than a minute ago, as the clock reads: her next input is
    // reported at once.
    void lunchAMinuteAgo(const std::vector<std::pair<QString, QVariant>> &settings) {
        setEmployee(1, settings);
        logOnAnna();
        if (HasFatalFailure()) return;
        moveClock(-61000);
        form->MenuItemTrayLunch->trigger();
        ASSERT_EQ(DataMod->FMyStatus, "Lunch");
        boxes.clear();
    }
    // While the first box is open: what look records, then the user moves the pointer a few times, and
    // the notices that follow reach the window as they would inside the box's loop.
    void whileTheFirstBoxIsOpen(std::function<void()> look) {
        boxes.whileShown = [this, look](const zt::ui::MessageBoxRecorder::Box &) {
            if (std::exchange(firstBoxSeen, true)) return;
            look();
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(zt::testing::MovePointer());
            QCoreApplication::processEvents();
        };
    }
    bool firstBoxSeen = false;
};

// Another workstation deleted her record while she was away; only the pointer moves at hers. One box
// says so, and the workstation goes on as Guest, its library let go before the box opened.
TEST_F(PresenceOnX11Postgres, HerRecordDeletedElsewhereIsToldOnceAtHerNextInput) {
    lunchAMinuteAgo({{"EmpIdleTime", 1}});
    auto other = connect();
    otherClientRow(*other, 1)->Delete();
    bool guestWhileOpen = false, libraryWhileOpen = true;
    whileTheFirstBoxIsOpen([&] {
        guestWhileOpen = DataMod->FUserKey == -1;
        libraryWhileOpen = form->IdleHooksLoaded();
    });
    ASSERT_TRUE(zt::testing::MovePointer());
    ASSERT_TRUE(Becomes([&] { return !boxes.shown().empty(); }, true)) << "the deletion is told";
    EXPECT_EQ(boxes.shown()[0].text, "The record was deleted by another user.");
    EXPECT_TRUE(guestWhileOpen);
    EXPECT_FALSE(libraryWhileOpen) << "no notice can follow the first";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(zt::testing::MovePointer());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(DataMod->FUserKey, -1);
    EXPECT_EQ(form->windowTitle(), "Zentary - Guest");
    EXPECT_FALSE(form->IdleHooksLoaded());
    EXPECT_FALSE(form->MenuItemTrayStatus->isVisible());
}

// The administrator holds her record open (F2) while she is away. Her next input shows the lock once,
// however much input follows; once the record is free, her input brings her back to the Desk.
TEST_F(PresenceOnX11Postgres, HerInputWhileHerRecordIsHeldElsewhereShowsTheLockOnce) {
    lunchAMinuteAgo({{"EmpIdleTime", 1}, {"EmpAutoDesk", true}});
    auto other = connect();
    auto row = otherClientRow(*other, 1);
    row->Edit();
    whileTheFirstBoxIsOpen([] {});
    ASSERT_TRUE(zt::testing::MovePointer());
    ASSERT_TRUE(Becomes([&] { return !boxes.shown().empty(); }, true)) << "the lock is shown";
    EXPECT_EQ(boxes.shown()[0].text, "The record is being edited by another user. Try again later.");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(zt::testing::MovePointer());
    QCoreApplication::processEvents();
    EXPECT_EQ(DataMod->FMyStatus, "Lunch");

    row->Cancel();
    moveClock(-61000 + int(kNoticeRetryMs));  // the wait after a refusal is over
    ASSERT_TRUE(zt::testing::MovePointer());
    ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString("Desk"))) << "my status";
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Desk");
    EXPECT_EQ(boxes.shown().size(), 1u) << "one box for the lock";
}

}  // namespace
