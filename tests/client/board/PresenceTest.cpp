// The own status on the real board window, on both database backends: the toolbar box, the tray items,
// the hot keys, the minute tick and the activity notice, and what each leaves behind when the server
// refuses a lock or a post.
#include "AccountsFixture.h"

#include "board/AboutBox.h"
#include "board/BoardView.h"
#include "db/DatabaseError.h"
#include "controls/TimePopup.h"
#include "datetime/DateFormat.h"
#include "status/StatusRules.h"
#include "status/OwnStatus.h"
#include "status/ReturnTime.h"
#include "status/TickRules.h"
#include "ui/Timers.h"
#include "WidgetTesting.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <utility>

using zt::testing::AccountsTest;
using zt::testing::Becomes;
using zt::testing::kCtrlAlt;

namespace {

template <typename BackendT>
class Presence : public AccountsTest<BackendT> {
protected:
    void SetUp() override {
        AccountsTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        // These tests give In and Out a Your Status dialog of their own where they need one, and log off
        // without being asked.
        SetOwnStatusDialogEntry(nullptr);
        SetReturnDialogEntry(nullptr);
        RunLeaveStatusDialog = [](bool) { return true; };
        this->win().UpdateTrayStatusItems();
        ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
        PerformLogon("Berg, Anna");
        ASSERT_EQ(DataMod->FUserKey, 1);
        this->boxes.clear();
    }
    void TearDown() override {
        SetOwnStatusDialogEntry(nullptr);
        if (DataMod) DataMod->TableEmp->BeforePost = DataMod->TableEmp->BeforeEdit = nullptr;
        AccountsTest<BackendT>::TearDown();
    }
    TMainForm &win() { return *this->form; }
    // The stand-in library sends a notice at every status away from the Desk: these tests send their own.
    void withoutLibraryNotices() {
        win().UnloadIdleHooks();
        QCoreApplication::processEvents();
    }
    // Another workstation's view of the employees' keys and statuses, on a connection of its own.
    struct OtherClient {
        std::unique_ptr<zt::db::TDatabase> db;
        std::unique_ptr<zt::db::TTable> employees;
    };
    OtherClient otherClient() {
        OtherClient other{this->connect(), nullptr};
        other.db->DefineTable(*this->database->tableDef(kEmployeeTable));
        other.employees = std::make_unique<zt::db::TTable>(other.db.get());
        other.employees->SetTableName(kEmployeeTable);
        other.employees->AddField("EmpKey", zt::db::FieldType::Integer);
        other.employees->AddField("EmpStatus", zt::db::FieldType::String, 7);
        other.employees->Open();
        return other;
    }
    // What the own record holds at the server, read by another client.
    QString storedStatus() {
        OtherClient other = otherClient();
        zt::db::TTable &row = *other.employees;
        for (row.First(); !row.Eof(); row.Next())
            if (row.FieldByName("EmpKey")->AsInteger() == 1) return row.FieldByName("EmpStatus")->AsString();
        return QString();
    }
    // The tick and the notice as the window's timers run them: an exception goes to the handler.
    void tick() { zt::ui::Guarded(this->form, [this] { win().MinuteTick(); }); }
    // The server drops every connection of this test's database but the one that asks.
    void dropConnections() {
        zt::testing::SharedPostgresCluster().psql(
            this->params().databaseName,
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
            "pg_backend_pid()");
    }
    void notice() { zt::ui::Guarded(this->form, [this] { win().ActivityNotice(); }); }
    // Whether another client may take the own record's lock now (and gives it back).
    bool lockIsFree() {
        auto other = this->connect();
        auto row = this->otherClientRow(*other, 1);
        try {
            row->Edit();
        } catch (const zt::db::DatabaseError &) {
            return false;
        }
        row->Cancel();
        return true;
    }
    void failPosts() {
        DataMod->TableEmp->BeforePost = [](zt::db::TTable &) { throw zt::db::DatabaseError("The server refused the change."); };
    }
    QString checkedTrayItem() {
        QString checked;
        for (QAction *item : win().MenuItemTrayStatusMenu->actions())
            if (item->isChecked()) checked += item->text().mid(1);
        return checked;
    }
    void expectMirrorsShow(const QString &status) {
        EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
        EXPECT_EQ(DataMod->FMyStatus, status);
        EXPECT_EQ(win().ComboBoxStatus->currentText(), status);
        EXPECT_EQ(checkedTrayItem(), status == "Idle" ? QString() : status);
        EXPECT_TRUE(win().windowTitle().endsWith("(" + status + ")")) << win().windowTitle().toStdString();
    }
};
TYPED_TEST_SUITE(Presence, zt::testing::BothBackends, zt::testing::BackendName);

TYPED_TEST(Presence, EveryEntryPointStoresTheStatusAndTheMirrorsFollow) {
    this->withoutLibraryNotices();
    struct Case {
        const char *how;
        std::function<void(TMainForm &)> pick;
        const char *status;
    } cases[] = {
        {"tray Lunch", [](TMainForm &f) { f.MenuItemTrayLunch->trigger(); }, "Lunch"},
        {"tray Desk", [](TMainForm &f) { f.MenuItemTrayDesk->trigger(); }, "Desk"},
        {"box first letter B", [](TMainForm &f) { QTest::keyClick(f.ComboBoxStatus, Qt::Key_B); }, "Break"},
        {"box pick of Home", [](TMainForm &f) {
             f.ComboBoxStatus->setCurrentIndex(1);
             emit f.ComboBoxStatus->activated(1);
         }, "Home"},
        {"hot key Desk", [this](TMainForm &) { ASSERT_TRUE(this->hotKeys->Press(kCtrlAlt | 'D')); }, "Desk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        c.pick(this->win());
        ASSERT_TRUE(Becomes([] { return DataMod->FMyStatus; }, QString(c.status))) << "my status";
        this->expectMirrorsShow(c.status);
        EXPECT_EQ(this->storedStatus(), c.status);
        EXPECT_TRUE(this->lockIsFree());
    }
    EXPECT_TRUE(this->boxes.shown().empty());
}

TYPED_TEST(Presence, HomeGoesToTheOwnRecordInTheWholeBoard) {
    TMainForm &f = this->win();
    ASSERT_TRUE(f.BitBtnHome->isEnabled());
    f.SetView("Sales", kViewNotHere, f.FSortOrder, false);
    DataMod->TableEmp->First();
    f.BitBtnHome->click();
    EXPECT_EQ(f.FGroup, kAllGroups);
    EXPECT_EQ(DataMod->FStatusFilter, kViewAll);
    EXPECT_EQ(DataMod->TableEmpEmpKey->AsInteger(), 1);
}

TYPED_TEST(Presence, ACommandThatCannotRunNowOnlyBeeps) {
    this->withoutLibraryNotices();
    this->setAdminPassword("boss");  // the administrator's logon asks for no first password
    struct Case {
        const char *who;  // logged on before the command
        std::function<void(TMainForm &)> command;
        int beeps;
    } cases[] = {
        {"", [](TMainForm &f) { f.MenuItemTrayLunch->trigger(); }, 1},       // Guest
        {"admin", [](TMainForm &f) { f.MenuItemTrayBreak->trigger(); }, 1},
        {"Berg, Anna", [](TMainForm &f) { f.WMHotKey(6); }, 0},            // no such key: nothing at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        if (QString(c.who) == "Berg, Anna") FindEmployeeByName(c.who);
        PerformLogon(c.who);
        this->boxes.clear();  // the administrator's logon warns
        zt::ui::BeepRecorder beeps;
        c.command(this->win());
        EXPECT_EQ(beeps.count(), c.beeps);
        EXPECT_EQ(this->storedStatus(), "Desk");
        EXPECT_TRUE(this->boxes.shown().empty());
    }
}

TYPED_TEST(Presence, AStatusOutsideTheListKeepsTheBoxAndChecksNoTrayItem) {
    this->withoutLibraryNotices();
    this->setEmployee(1, {{"EmpStatus", "New"}});
    this->win().RefreshMyStatus();
    EXPECT_EQ(this->win().ComboBoxStatus->currentText(), "Desk");
    EXPECT_EQ(this->checkedTrayItem(), "");
    this->setEmployee(1, {{"EmpStatus", "Idle"}});
    this->win().RefreshMyStatus();
    this->win().RefreshMyStatus();
    EXPECT_EQ(this->win().ComboBoxStatus->count(), 7) << "one Idle item however often";
    EXPECT_EQ(this->win().ComboBoxStatus->currentText(), "Idle");
}

TYPED_TEST(Presence, AChangeMadeInCodeIsNoPick) {
    this->withoutLibraryNotices();
    this->win().ComboBoxStatus->setCurrentIndex(2);  // as a refresh of the mirrors might
    QCoreApplication::processEvents();
    EXPECT_EQ(this->storedStatus(), "Desk");
    // A second first letter never falls through to the box's own search (which would reach "Idle").
    this->win().RefreshMyStatus();
    QTest::keyClick(this->win().ComboBoxStatus, Qt::Key_I);
    EXPECT_EQ(this->win().ComboBoxStatus->count(), 6);
}

TYPED_TEST(Presence, AFailedPostLeavesNoRowInEditStateAndTheNextHotKeyWorks) {
    this->withoutLibraryNotices();
    this->failPosts();
    zt::ui::BeepRecorder beeps;
    this->win().MenuItemTrayLunch->trigger();
    ASSERT_EQ(this->boxes.shown().size(), 1u);
    EXPECT_EQ(this->boxes.shown()[0].text, "The server refused the change.");
    this->expectMirrorsShow("Desk");
    EXPECT_TRUE(this->lockIsFree());
    DataMod->TableEmp->BeforePost = nullptr;
    this->win().MenuItemTrayBreak->trigger();
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_EQ(this->storedStatus(), "Break");
}

TYPED_TEST(Presence, APickRefusedByAnotherClientsLockShowsTheStoredStatus) {
    this->withoutLibraryNotices();
    auto other = this->connect();
    auto row = this->otherClientRow(*other, 1);
    row->Edit();
    QTest::keyClick(this->win().ComboBoxStatus, Qt::Key_L);
    ASSERT_EQ(this->boxes.shown().size(), 1u) << "the lock error is shown";
    this->expectMirrorsShow("Desk");
    row->Cancel();
    EXPECT_EQ(this->storedStatus(), "Desk");
}

TYPED_TEST(Presence, InAndOutAskThroughTheStatusDialogOnlyWhileTheWindowIsAlone) {
    this->withoutLibraryNotices();
    QStringList asked;
    SetOwnStatusDialogEntry([&](const QString &status) {
        asked << status;
        return true;
    });
    this->win().UpdateTrayStatusItems();  // as at the window's creation, with the dialog there
    zt::ui::BeepRecorder beeps;
    ASSERT_TRUE(this->hotKeys->Press(kCtrlAlt | 'I'));
    ASSERT_TRUE(Becomes([&] { return asked; }, QStringList{"In"})) << "the statuses asked for";
    this->win().MenuItemTrayOut->trigger();
    EXPECT_EQ(asked, (QStringList{"In", "Out"}));
    EXPECT_EQ(beeps.count(), 0);

    QDialog other;  // any other window refuses In and Out, not the statuses stored at once
    other.show();
    this->win().MenuItemTrayIn->trigger();
    this->win().MenuItemTrayLunch->trigger();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(this->storedStatus(), "Lunch");
    other.hide();

    // The arrival-time popup, once made, counts as part of the window, shown or not.
    this->win().BitBtnEmpEdit->click();
    this->win().DBEditArrivalTime->DropDown();
    ASSERT_TRUE(this->win().DBEditArrivalTime->HasPopup());
    QWidget *popup = this->win().DBEditArrivalTime->TimePopup();
    popup->hide();
    this->win().BitBtnEmpCancel->click();
    ASSERT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
    popup->show();
    this->win().MenuItemTrayIn->trigger();
    EXPECT_EQ(asked.size(), 3);
    popup->hide();

    DataMod->TableEmp->Edit();  // an edit in progress refuses every status command
    this->win().MenuItemTrayDesk->trigger();
    EXPECT_EQ(beeps.count(), 2);
    DataMod->TableEmp->Cancel();
}

TYPED_TEST(Presence, TheTickMarksIdleAndAFailedPostOfIdleLeavesTheRowAsItWas) {
    // The stand-in library's last input lies an hour back, further than the ten-minute limit.
    this->setEmployee(1, {{"EmpMarkIdle", true}, {"EmpIdleTime", 10}});
    this->win().RefreshMyStatus();
    this->failPosts();
    this->tick();
    ASSERT_EQ(this->boxes.shown().size(), 1u);
    EXPECT_TRUE(this->win().Timers->Armed(1)) << "a tick that raised is re-armed";
    this->expectMirrorsShow("Desk");
    EXPECT_TRUE(this->lockIsFree());

    DataMod->TableEmp->BeforePost = nullptr;
    this->tick();
    EXPECT_EQ(this->storedStatus(), "Idle");
    EXPECT_EQ(this->win().ComboBoxStatus->count(), 7);
    this->expectMirrorsShow("Idle");
    EXPECT_TRUE(this->win().Timers->Armed(1));
}

TYPED_TEST(Presence, TheTickSkipsIdleMarkingQuietlyWhileAnotherClientHoldsTheRecord) {
    this->setEmployee(1, {{"EmpMarkIdle", true}, {"EmpIdleTime", 10}});
    this->win().RefreshMyStatus();
    auto other = this->connect();
    auto row = this->otherClientRow(*other, 1);
    row->Edit();
    this->tick();
    EXPECT_TRUE(this->boxes.shown().empty());
    this->expectMirrorsShow("Desk");
    row->Cancel();
    this->tick();
    EXPECT_EQ(this->storedStatus(), "Idle");
}

// The administrator holds the own record open: the first notice shows the lock, once, whatever input
// follows while its box is open or after it; once the record is free a later notice brings the user back.
TYPED_TEST(Presence, ANoticeOnALockedRecordShowsTheLockOnceAndIsRetriedAfterAWhile) {
    this->withoutLibraryNotices();
    this->setEmployee(1, {{"EmpAutoDesk", true}});
    this->win().MenuItemTrayLunch->trigger();
    auto other = this->connect();
    auto row = this->otherClientRow(*other, 1);
    row->Edit();
    QString mirrorWhileOpen;
    this->boxes.whileShown = [&](const zt::ui::MessageBoxRecorder::Box &) {
        if (!mirrorWhileOpen.isEmpty()) return;
        mirrorWhileOpen = DataMod->FMyStatus;
        this->notice();  // the user types on while the box is open
        this->tick();
    };
    this->notice();
    this->boxes.whileShown = nullptr;
    this->notice();
    ASSERT_EQ(this->boxes.shown().size(), 1u) << "the lock is shown once";
    EXPECT_EQ(this->boxes.shown()[0].text, "The record is being edited by another user. Try again later.");
    EXPECT_EQ(mirrorWhileOpen, "Lunch");
    this->expectMirrorsShow("Lunch");
    this->tickCount += kNoticeRetryMs;  // across the counter's wrap
    this->notice();  // tried again and refused again: the user has been told
    EXPECT_EQ(this->boxes.shown().size(), 1u);
    row->Cancel();
    this->tickCount += 1000;
    this->notice();  // too soon after the refusal: no lock attempt for every key press
    EXPECT_EQ(this->storedStatus(), "Lunch");
    this->tickCount += kNoticeRetryMs;
    this->notice();
    EXPECT_EQ(this->storedStatus(), "Desk");
    this->expectMirrorsShow("Desk");
    EXPECT_EQ(this->boxes.shown().size(), 1u);
}

TYPED_TEST(Presence, ANoticeDroppedForALockIsCarriedOutAtALaterTick) {
    this->withoutLibraryNotices();
    this->setEmployee(1, {{"EmpStatus", "Idle"}, {"EmpLastUpdatedBy", 1}});
    this->win().RefreshMyStatus();
    auto other = this->connect();
    auto row = this->otherClientRow(*other, 1);
    row->Edit();
    this->notice();
    row->Cancel();
    this->tick();  // still within the wait
    EXPECT_EQ(this->storedStatus(), "Idle");
    this->tickCount += kNoticeRetryMs;  // across the counter's wrap
    this->tick();  // the user typed once, while the record was locked, and then no more
    EXPECT_EQ(this->storedStatus(), "Desk");
    this->expectMirrorsShow("Desk");
    EXPECT_EQ(this->boxes.shown().size(), 1u) << "the lock, told once";
}

// A notice whose edit fails for another cause than a lock says so once: the tick does not try it again (a
// box a minute), and the library is set again before the box opens, so only the next input brings another.
TYPED_TEST(Presence, ANoticeThatFailsForAnotherCauseIsToldOnceAndNotRetriedByTheTick) {
    this->withoutLibraryNotices();
    this->setEmployee(1, {{"EmpAutoDesk", true}});
    this->win().MenuItemTrayLunch->trigger();
    DataMod->TableEmp->BeforeEdit = [](zt::db::TTable &) { throw zt::db::DatabaseError("The server refused the change."); };
    QString mirrorWhileOpen;
    this->boxes.whileShown = [&](const zt::ui::MessageBoxRecorder::Box &) {
        mirrorWhileOpen = DataMod->FMyStatus;
        this->notice();  // input while the box is open
    };
    this->notice();
    this->boxes.whileShown = nullptr;
    this->tick();
    this->tick();
    ASSERT_EQ(this->boxes.shown().size(), 1u);
    EXPECT_EQ(this->boxes.shown()[0].text, "The server refused the change.");
    EXPECT_EQ(mirrorWhileOpen, "Lunch");
    DataMod->TableEmp->BeforeEdit = nullptr;
    this->tick();
    EXPECT_EQ(this->storedStatus(), "Lunch") << "the tick does not carry out a notice that failed";
    this->expectMirrorsShow("Lunch");
    EXPECT_TRUE(this->lockIsFree());
    this->notice();
    EXPECT_EQ(this->storedStatus(), "Desk");
}

TYPED_TEST(Presence, AFailedPostOfDeskAtANoticeLeavesTheRowAsItWas) {
    this->withoutLibraryNotices();
    this->setEmployee(1, {{"EmpAutoDesk", true}});
    this->win().MenuItemTrayBreak->trigger();
    this->failPosts();
    this->notice();
    EXPECT_EQ(this->boxes.shown().size(), 1u);
    this->expectMirrorsShow("Break");
    EXPECT_TRUE(this->lockIsFree());
}

TYPED_TEST(Presence, ANoticeFollowsTheRulesOfTheStoredStatus) {
    this->withoutLibraryNotices();
    struct Case {
        const char *status;
        bool autoDesk;
        const char *after, *remark;
    } cases[] = {
        {"Idle", false, "Desk", "back soon"},
        {"Lunch", true, "Desk", ""},
        {"Lunch", false, "Lunch", "back soon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        this->setEmployee(1, {{"EmpStatus", c.status}, {"EmpAutoDesk", c.autoDesk}, {"EmpRemark", "back soon"},
                              {"EmpLastUpdatedBy", 1}});
        this->win().RefreshMyStatus();
        this->notice();
        EXPECT_EQ(this->storedStatus(), c.after);
        EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), c.remark);
        this->expectMirrorsShow(c.after);
    }
    EXPECT_TRUE(this->boxes.shown().empty());
}

// Another client changed the own status; the next input's notice tells so. Input while that box is open
// brings more notices: none of them opens another box, and the library (with the mirrors) already follows
// the stored status while the box is open.
TYPED_TEST(Presence, ANoticeArrivingWhileItsBoxIsOpenOpensNoOther) {
    this->withoutLibraryNotices();
    struct Case {
        const char *what;
        const char *mine;    // the status this client stored last
        const char *theirs;  // what the other client stored
        const char *shown;   // the status the mirrors show afterwards
    } cases[] = {
        {"a status away that stays", "Desk", "Out", "Out"},
        {"Desk stored elsewhere", "Lunch", "Desk", "Desk"},
        {"Idle stored elsewhere, back to the Desk", "Desk", "Idle", "Desk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->win().SetOwnStatus(c.mine);
        ASSERT_EQ(DataMod->FMyStatus, c.mine);
        this->setEmployee(1, {{"EmpStatus", c.theirs}, {"EmpLastUpdatedBy", 0}});
        this->boxes.clear();
        int notices = 0;
        QString mirrorWhileOpen;
        this->boxes.whileShown = [&](const zt::ui::MessageBoxRecorder::Box &) {
            if (mirrorWhileOpen.isEmpty()) mirrorWhileOpen = DataMod->FMyStatus;
            if (++notices <= 3) this->notice();  // the user moves the mouse while the box is open
        };
        this->notice();
        this->boxes.whileShown = nullptr;
        ASSERT_EQ(this->boxes.shown().size(), 1u);
        EXPECT_TRUE(this->boxes.shown()[0].text.startsWith("Status last changed by ")) << this->boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(this->boxes.shown()[0].text.endsWith(QStringLiteral(" to %1.").arg(c.theirs)));
        EXPECT_EQ(mirrorWhileOpen, c.shown) << "the library is told before the box opens";
        this->expectMirrorsShow(c.shown);
        EXPECT_EQ(this->storedStatus(), c.shown);
        EXPECT_TRUE(this->lockIsFree());
    }
}

// The own record deleted at another workstation, a pick in the toolbar box stores nothing: the box shows
// the status stored last again, with a beep.
// Another workstation deleted the own record, which this board still shows. Whatever meets it first says
// so in one box, and the workstation goes on as Guest with the library, the hot keys and the tray's Status
// menu let go before the box opens; the same again, a notice or a tick, while the box is open or after it,
// opens no other.
TYPED_TEST(Presence, TheOwnRecordDeletedElsewhereIsToldOnceAndTheWorkstationGoesOnAsGuest) {
    struct Case {
        const char *where;
        std::function<void()> meet;
    } cases[] = {
        {"an activity notice", [this] { this->notice(); }},
        {"the tick that marks Idle", [this] { this->tick(); }},
        {"a pick from the tray", [this] { this->win().MenuItemTrayBreak->trigger(); }},
    };
    int key = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const QString first = QStringLiteral("Moe%1").arg(++key), name = "Nord, " + first;
        this->addEmployeeElsewhere(key, first, "Nord", "moe");
        this->setEmployee(key, {{"EmpMarkIdle", true}, {"EmpIdleTime", 1}, {"EmpHotKeyLunch", int(kCtrlAlt | 'L')}});
        ASSERT_EQ(FindEmployeeByName(name), key);
        PerformLogon(name);
        ASSERT_EQ(DataMod->FUserKey, key);
        ASSERT_TRUE(this->win().IdleHooksLoaded());
        ASSERT_TRUE(this->hotKeys->Registered(2)) << "her Lunch key";
        this->boxes.clear();  // who last changed her status
        auto other = this->connect();
        this->otherClientRow(*other, key)->Delete();

        struct {
            bool seen = false, guest = false, released = false;
        } whileOpen;
        this->boxes.whileShown = [&](const zt::ui::MessageBoxRecorder::Box &) {
            if (std::exchange(whileOpen.seen, true)) return;
            whileOpen.guest = DataMod->FUserKey == -1;
            whileOpen.released = !this->win().IdleHooksLoaded() && !this->hotKeys->Registered(2) &&
                                 !this->win().MenuItemTrayStatus->isVisible();
            c.meet();  // the user goes on while the box is open
            this->notice();
            this->tick();
        };
        c.meet();
        this->boxes.whileShown = nullptr;
        c.meet();
        this->notice();
        ASSERT_EQ(this->boxes.shown().size(), 1u);
        EXPECT_EQ(this->boxes.shown()[0].text, "The record was deleted by another user.");
        EXPECT_TRUE(whileOpen.guest) << "Guest before the box opens";
        EXPECT_TRUE(whileOpen.released) << "library, hot keys and tray Status menu let go before the box opens";
        EXPECT_EQ(DataMod->FUserKey, -1);
        EXPECT_EQ(this->win().windowTitle(), "Zentary - Guest");
        EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
        EXPECT_EQ(FindEmployeeByName(name), -1) << "the board no longer shows her";
    }
}

TYPED_TEST(Presence, APickWithoutTheOwnRecordShowsTheStoredStatusAgainAndBeeps) {
    this->withoutLibraryNotices();
    auto other = this->connect();
    auto row = this->otherClientRow(*other, 1);
    row->Delete();
    DataMod->TableEmp->Refresh();  // as the next tick would
    zt::ui::BeepRecorder beeps;
    QTest::keyClick(this->win().ComboBoxStatus, Qt::Key_L);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(this->win().ComboBoxStatus->currentText(), "Desk");
    EXPECT_EQ(DataMod->FMyStatus, "Desk");
    EXPECT_EQ(this->checkedTrayItem(), "Desk");
    EXPECT_TRUE(this->boxes.shown().empty());
}

// Groups deleted and added at another workstation: the tick that finds the group table changed merges the
// tabs again, and a board on a deleted group's tab goes back to All.
TYPED_TEST(Presence, TheTickMergesTheGroupTabsAgainWhenTheGroupsChangedElsewhere) {
    PerformLogon(QString());
    auto tabs = [this] {
        QStringList names;
        for (int i = 0; i < this->win().TabControlEmpList->count(); ++i) names << this->win().TabControlEmpList->tabText(i);
        return names;
    };
    ASSERT_EQ(tabs(), (QStringList{"All", "Sales"}));
    this->win().SetView("Sales", "All", this->win().FSortOrder, false);
    this->tick();
    EXPECT_EQ(tabs(), (QStringList{"All", "Sales"})) << "nothing changed";

    auto other = this->connect();
    other->DefineTable(*this->database->tableDef(kGroupTable));
    zt::db::TTable groups(other.get());
    groups.SetTableName(kGroupTable);
    groups.AddField("GroupName", zt::db::FieldType::String, 23);
    groups.AddField("GroupKey", zt::db::FieldType::Integer);
    groups.Open();
    ASSERT_EQ(groups.FieldByName("GroupName")->AsString(), "Sales");
    groups.Delete();
    groups.Append();
    groups.FieldByName("GroupName")->SetAsString("Support");
    groups.FieldByName("GroupKey")->SetAsInteger(7);
    groups.Post();
    EXPECT_EQ(tabs(), (QStringList{"All", "Sales"})) << "not before the tick";

    this->tick();
    EXPECT_EQ(tabs(), (QStringList{"All", "Support"}));
    EXPECT_EQ(this->win().FGroup, "All");
    EXPECT_EQ(this->win().TabControlEmpList->currentIndex(), 0);
    EXPECT_EQ(DataMod->FGroupFilter, 0);
    EXPECT_TRUE(this->boxes.shown().empty());
}

TYPED_TEST(Presence, AStatusChangeOnOneClientShowsOnTheOtherAtItsNextTick) {
    // This board watches as Guest; another workstation, on a connection of its own, sets Bruno to Lunch.
    PerformLogon(QString());
    auto other = this->otherClient();
    zt::db::TTable &row = *other.employees;
    while (!row.Eof() && row.FieldByName("EmpKey")->AsInteger() != 2) row.Next();
    ASSERT_FALSE(row.Eof());
    row.Edit();
    row.FieldByName("EmpStatus")->SetAsString("Lunch");
    row.Post();

    auto brunoShows = [] {
        for (DataMod->TableEmp->First(); !DataMod->TableEmp->Eof(); DataMod->TableEmp->Next())
            if (DataMod->TableEmpEmpKey->AsInteger() == 2) return DataMod->TableEmpEmpStatus->AsString();
        return QString();
    };
    EXPECT_EQ(brunoShows(), "Out") << "not before the tick";
    this->tick();
    EXPECT_EQ(brunoShows(), "Lunch");
}

TYPED_TEST(Presence, TheStatusBarClockMovesWithEveryTick) {
    using namespace zt::datetime;
    EXPECT_EQ(this->win().FTimerID, 1) << "armed at the first activation";
    QString shown;
    for (int minute : {1, 2, 3}) {
        setClockForTesting(EncodeDate(2026, 12, 15) + EncodeTime(10, minute, 1));
        this->tick();
        EXPECT_NE(this->win().StatusBar->currentMessage(), shown);
        shown = this->win().StatusBar->currentMessage();
        EXPECT_EQ(shown, FormatDateTime("t dddddd", Now()));
        EXPECT_TRUE(this->win().Timers->Armed(1));
    }
}

TYPED_TEST(Presence, ASavedLogonWithStartMinimisedStartsMinimised) {
    for (bool startMinimised : {true, false}) {
        SCOPED_TRACE(startMinimised);
        this->logOffAndRelease();
        this->setEmployee(1, {{"EmpStartMin", startMinimised}});
        this->saveLogon("Berg, Anna", this->storedPasswordOf(1), "Yes");
        // The program starts again: a new window, activated for the first time.
        delete this->form;
        this->form = new TMainForm(nullptr);
        auto keys = std::make_unique<zt::hotkeys::TTestHotKeys>();
        this->hotKeys = keys.get();
        this->form->SetHotKeys(std::move(keys));
        this->useActivityLibrary(FAKE_IDLESENS);
        this->form->show();
        QApplication::setActiveWindow(this->form);
        this->form->OnAppActivate(nullptr);
        ASSERT_EQ(DataMod->FUserKey, 1) << "the saved logon";
        // The offscreen platform has no tray to go to: the window is minimised in the task bar.
        EXPECT_EQ(this->form->isMinimized(), startMinimised);
        EXPECT_TRUE(this->form->Timers->Armed(1));
    }
}

// A connection the server can drop.
using PresenceOnPostgres = Presence<zt::testing::PostgresBackend>;

TEST_F(PresenceOnPostgres, ALostConnectionAtATickClosesTheWindowThroughTheExceptionHandler) {
    ASSERT_TRUE(this->win().IdleHooksLoaded());
    const QByteArray settings = this->dirs.userSettingsFile();
    ASSERT_FALSE(settings.isEmpty());
    this->dropConnections();
    this->tick();
    // Every later call fails at once, and tells nobody: the first error was the one box.
    this->tick();
    this->notice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !this->win().isVisible(); })) << "the board closed";
    ASSERT_EQ(this->boxes.shown().size(), 1u) << "one error box";
    EXPECT_TRUE(this->win().FForcedClose);
    EXPECT_FALSE(this->win().IdleHooksLoaded());
    for (int id = 0; id < 6; ++id) EXPECT_FALSE(this->hotKeys->Registered(id)) << id;
    EXPECT_FALSE(this->win().Timers->Armed(1)) << "no tick after the loss";
    EXPECT_EQ(DataMod->FUserKey, 1) << "no logoff";
    EXPECT_EQ(this->dirs.userSettingsFile(), settings) << "no settings written";
}

// A loss while a modal dialog runs its own loop ends that dialog, and the window closes after it, without
// returning into a closed dialog or waiting in its loop.
TEST_F(PresenceOnPostgres, ALostConnectionInsideAModalDialogEndsTheDialogAndClosesTheWindow) {
    zt::testing::ModalSteps steps;
    // The steps leave the dialog open: only the loss can end its run, so that the click returns.
    auto about = steps.when<TAboutBox>([&](TAboutBox &) {
        this->dropConnections();
        this->tick();
    });
    this->win().OnClick(this->win().HelpAboutItem);
    ASSERT_TRUE(*about);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !this->win().isVisible(); })) << "the board closed";
    EXPECT_EQ(this->boxes.shown().size(), 1u);
}

}  // namespace
