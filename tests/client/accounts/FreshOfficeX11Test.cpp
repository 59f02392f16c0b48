// A new office from the program alone, on a real X server (Xvfb) with the real board window over a fresh
// PostgreSQL database reached as "TCP/IP": the administrator logs on without a dialog and sets the first
// password, adds two employees with their phones and memberships through the window, logs off and on
// again through the Logon dialog; then another workstation (a second process, zt_second_workstation)
// logs one of the new employees on, who gets the status Desk and her hot keys on the display.
#include "accounts/FormLogon.h"
#include "accounts/PasswordCoder.h"
#include "accounts/PasswordDialogs.h"
#include "board/MainForm.h"
#include "common/ACComboBox.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "db/Table.h"
#include "hotkeys/HotKeyValue.h"
#include "hotkeys/HotKeys.h"
#include "PostgresCluster.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "TestEnvironment.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib last: its macros clash with the headers above.
#include "XOtherClient.h"

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using zt::db::dsBrowse;
using zt::db::FieldType;
using zt::db::TTable;
using zt::testing::ModalSteps;
using zt::testing::XOtherClient;

namespace {

constexpr int kCtrlAlt = zt::hotkeys::kHotKeyCtrl | zt::hotkeys::kHotKeyAlt;

// Clicks reach a dialog only once it is on the screen; one that never gets there is cancelled.
template <class Dialog>
bool onScreen(Dialog &d) {
    if (QTest::qWaitForWindowExposed(&d)) return true;
    ADD_FAILURE() << "the dialog never showed";
    d.ButtonCancel->click();
    return false;
}

struct Phone {
    int typeSteps;  // presses of the down key in the type box, from the type a new phone starts with
    QString number;
};
struct NewEmployee {
    QString first, last;
    std::vector<Phone> phones;
    std::vector<int> groupSteps;  // for each membership: presses of the down key in the group box
    QString password;             // empty: none set
};

// The other workstation's lines ("<what> <value>") up to "ready", or up to its end.
struct Workstation {
    QProcess process;
    QMap<QString, QString> said;
    QStringList boxes;

    // Reads until the line comes; false when the program ended first. A bound keeps a broken run from
    // hanging the test; it is no measure of speed.
    bool readUntil(const QString &last) {
        for (int waits = 0; waits < 120;) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).chopped(1);
                const QString what = line.section(u' ', 0, 0), value = line.section(u' ', 1);
                if (what == QStringLiteral("box")) boxes << value;
                else said[what] = value;
                if (what == last) return true;
            }
            if (process.state() == QProcess::NotRunning) return false;
            if (!process.waitForReadyRead(1000)) ++waits;
        }
        return false;
    }
};

class FreshOffice : public ::testing::Test {
protected:
    void SetUp() override {
        zt::testing::PostgresCluster &cluster = zt::testing::SharedPostgresCluster();
        ASSERT_TRUE(cluster.running()) << cluster.error().toStdString();
        RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, QStringLiteral("TCP/IP"));
        RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, cluster.serverName());
        database = std::make_unique<zt::db::TDatabase>();
        OpenClientDatabase(*database);
        ASSERT_EQ(database->params().backend, zt::db::Backend::Postgres);
        // Neither the Groups dialog nor the New Employee Defaults dialog exists yet: the groups and the
        // defaults' hot keys are written straight to the fresh database.
        SeedOffice(*database, {"Sales", "Support"}, {}, zt::datetime::Now());
        setMaster({{"HotKeyDesk", kCtrlAlt | 'D'}, {"HotKeyIn", kCtrlAlt | 'I'}});

        new TDataMod(database.get());
        form = new TMainForm(nullptr);
        form->SetHotKeys(zt::hotkeys::CreateSystemHotKeys());
        form->show();
        QApplication::setActiveWindow(form);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->OnAppActivate(nullptr);
    }
    void TearDown() override {
        if (!DataMod) return;
        if (DataMod->FAddingNew || DataMod->TableEmp->State() != dsBrowse) CancelEmployeeEditIfOpen();
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
    }
    void CancelEmployeeEditIfOpen() {
        if (form->BitBtnEmpCancel->isEnabled()) form->BitBtnEmpCancel->click();
    }

    void setMaster(const std::vector<std::pair<QString, QVariant>> &values) {
        TTable master(database.get());
        master.SetTableName(QStringLiteral("master"));
        for (const auto &[name, value] : values) master.AddField(name, FieldType::Integer);
        master.Open();
        master.Edit();
        for (const auto &[name, value] : values) master.FieldByName(name)->SetValue(value);
        master.Post();
    }
    // The advisory locks that any client holds on the cluster: the record locks.
    QString heldLocks() {
        return zt::testing::SharedPostgresCluster().psql(
            QStringLiteral("zentary"), QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"));
    }
    // Rows of the office as the server holds them, one text a row, in a stable order.
    QStringList stored(const QString &sql) {
        return zt::testing::SharedPostgresCluster().psql(QStringLiteral("zentary"), sql).split(u'\n', Qt::SkipEmptyParts);
    }

    static void click(QWidget *button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void press(QWidget *box, int times) {
        for (int i = 0; i < times; ++i) QTest::keyClick(box, Qt::Key_Down);
    }

    // The administrator's add, through the record buttons and fields as a user clicks them.
    void addEmployee(const NewEmployee &e) {
        click(form->BitBtnEmpInsert);
        ASSERT_TRUE(DataMod->FAddingNew);
        ASSERT_EQ(form->TabbedNotebookEmp->currentIndex(), 1) << "the add opens the phones page";
        type(form->DBEditFirstName, e.first);
        type(form->DBEditLastName, e.last);
        for (const Phone &p : e.phones) {
            click(form->BitBtnPhoneInsert);
            press(form->DBComboBoxType, p.typeSteps);
            type(form->DBEditNumber, p.number);
            click(form->BitBtnPhonePost);
        }
        form->TabbedNotebookEmp->setCurrentIndex(3);
        for (int steps : e.groupSteps) {
            click(form->BitBtnEmpGroupInsert);
            press(form->DBLookupComboBoxGroup, steps);
            click(form->BitBtnEmpGroupPost);
        }
        if (!e.password.isEmpty()) {
            form->TabbedNotebookEmp->setCurrentIndex(4);
            ModalSteps steps;
            auto ran = steps.when<TFormSetPassword>([&](TFormSetPassword &d) {
                if (!onScreen(d)) return;
                QTest::keyClicks(d.EditNewPassword, e.password);
                QTest::keyClicks(d.EditNewPasswordRetype, e.password);
                QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
            });
            click(form->ButtonSetPassword);
            EXPECT_TRUE(*ran) << "the Set Password dialog";
        }
        click(form->BitBtnEmpPost);
        EXPECT_FALSE(DataMod->FAddingNew);
        EXPECT_EQ(DataMod->TableEmp->State(), dsBrowse);
        EXPECT_EQ(DataMod->TableMaster->State(), dsBrowse);
    }

    zt::testing::ScopedXdgDirs dirs;
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    zt::ui::MessageBoxRecorder boxes;
};

QStringList textsOf(const std::vector<zt::ui::MessageBoxRecorder::Box> &shown) {
    QStringList texts;
    for (const auto &box : shown) texts << box.text;
    return texts;
}

TEST_F(FreshOffice, TheAdministratorSetsTheOfficeUpAndAnEmployeeLogsOnAtAnotherWorkstation) {
    const QString gettingStarted = QStringLiteral(
        "1. Create Group, Holiday and Employee records.\r2. Run Zentary Client Installation on each computer "
        "that will run Zentary.\r\rThe logon name for the administrator is 'admin'.");
    const QString warning = QStringLiteral("Warning! You are logged on as the administrator.");
    EXPECT_EQ(form->windowTitle(), "Zentary - Guest");
    EXPECT_EQ(DataMod->TableEmp->RecordCount(), 0) << "a fresh office";

    // 1. No administrator password yet: the Logon command logs the administrator on without its dialog,
    // and the first password is set in the dialog the logon shows.
    {
        ModalSteps steps;
        steps.never<TFormLogon>([](TFormLogon &d) { d.ButtonCancel->click(); });
        auto firstPassword = steps.when<TFormSetPassword>([](TFormSetPassword &d) {
            if (!onScreen(d)) return;
            QTest::keyClicks(d.EditNewPassword, "boss");
            QTest::keyClicks(d.EditNewPasswordRetype, "boss");
            QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
        });
        form->MenuItemLogon->trigger();
        EXPECT_TRUE(*firstPassword);
    }
    ASSERT_EQ(DataMod->FUserKey, 0);
    EXPECT_EQ(form->windowTitle(), "Zentary - Administrator");
    EXPECT_EQ(textsOf(boxes.shown()), QStringList({warning, gettingStarted}));
    const QString storedAdmin = stored(QStringLiteral("SELECT \"AdminPassword\" FROM master")).value(0);
    EXPECT_TRUE(PasswordMatches("boss", storedAdmin)) << "the first password reached the server";
    EXPECT_TRUE(form->BitBtnEmpInsert->isEnabled());
    EXPECT_EQ(heldLocks(), "0") << "the first password's master lock is released";

    // 2. Two employees with phones and memberships, through the window's buttons and fields.
    addEmployee({"Ida", "Adler", {{0, "201"}, {1, "0171 5550"}}, {0, 0}, "ida1"});
    addEmployee({"Otto", "Brandt", {{0, "202"}}, {1}, ""});
    EXPECT_EQ(stored(QStringLiteral("SELECT \"EmpKey\" || ' ' || \"EmpFirstName\" || ' ' || \"EmpLastName\" || ' ' || "
                                    "\"EmpStatus\" FROM employee ORDER BY \"EmpKey\"")),
              QStringList({"1 Ida Adler New", "2 Otto Brandt New"}));
    EXPECT_EQ(stored(QStringLiteral("SELECT \"PhoneEmpKey\" || ' ' || \"PhoneType\" || ' ' || \"PhoneNum\" FROM phone "
                                    "ORDER BY \"PhoneEmpKey\", \"PhoneType\"")),
              QStringList({"1 Mobile 0171 5550", "1 Office 201", "2 Office 202"}));
    EXPECT_EQ(stored(QStringLiteral("SELECT e.\"EmpKey\" || ' ' || g.\"GroupName\" FROM empgroup e JOIN \"group\" g "
                                    "ON g.\"GroupKey\" = e.\"GroupKey\" ORDER BY 1")),
              QStringList({"1 Sales", "1 Support", "2 Support"}));
    EXPECT_EQ(stored(QStringLiteral("SELECT \"EmpNext\" FROM master")), QStringList{"3"});
    EXPECT_TRUE(PasswordMatches("ida1", stored(QStringLiteral("SELECT \"EmpPassword\" FROM employee WHERE \"EmpKey\" = 1")).value(0)));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM employee WHERE coalesce(\"EmpPassword\", '') = ''")),
              QStringList{"1"}) << "Otto has no password";
    EXPECT_EQ(heldLocks(), "0") << "no record or master lock left after the adds";
    EXPECT_EQ(DataMod->TableEmp->RecordCount(), 2);

    form->MenuItemLogoff->trigger();
    EXPECT_EQ(DataMod->FUserKey, -1);
    EXPECT_EQ(form->windowTitle(), "Zentary - Guest");
    EXPECT_FALSE(form->BitBtnEmpInsert->isEnabled());

    // 3. The administrator again, through the Logon dialog with the password; the name box completes
    // what is typed from its list.
    boxes.clear();
    QStringList completions, names;
    {
        ModalSteps steps;
        auto logonDialog = steps.when<TFormLogon>([&](TFormLogon &d) {
            if (!onScreen(d)) return;
            QLineEdit *name = d.EditName->lineEdit();
            for (int i = 0; i < d.EditName->count(); ++i) names << d.EditName->itemText(i);
            name->clear();
            QTest::keyClicks(name, "ad");
            completions << name->text() << name->selectedText();
            QTest::keyClicks(name, "m");
            completions << name->text() << name->selectedText();
            QTest::keyClicks(d.EditPassword, "boss");
            QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
            // A refused OK leaves the dialog without a result: it is cancelled, and the test fails below.
            if (d.ModalResult() == zt::ui::mrNone) d.ButtonCancel->click();
        });
        form->MenuItemLogon->trigger();
        EXPECT_TRUE(*logonDialog);
    }
    EXPECT_EQ(names, QStringList({"Adler, Ida", "admin", "Brandt, Otto"})) << "every account, in case-blind order";
    EXPECT_EQ(completions, QStringList({"Adler, Ida", "ler, Ida", "admin", "in"}));
    ASSERT_EQ(DataMod->FUserKey, 0);
    EXPECT_EQ(form->windowTitle(), "Zentary - Administrator");
    EXPECT_EQ(textsOf(boxes.shown()), QStringList{warning}) << "no Getting Started once a password is set";
    EXPECT_EQ(ReadAppString("Logon\\User", ""), "admin");

    // 4. Another workstation on the same database, with settings of its own, logs Ida on.
    QTemporaryDir otherFolders;
    ASSERT_TRUE(otherFolders.isValid());
    Workstation other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", otherFolders.path() + "/config");
    environment.insert("XDG_CONFIG_DIRS", otherFolders.path() + "/xdg");
    environment.insert("XDG_DATA_HOME", otherFolders.path() + "/data");
    other.process.setProcessEnvironment(environment);
    other.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_d, ControlMask | Mod1Mask)) << "nobody holds Desk yet";
    other.process.start(ZT_SECOND_WORKSTATION, {zt::testing::SharedPostgresCluster().serverName(), "Adler, Ida", "ida1"});
    ASSERT_TRUE(other.readUntil("ready")) << "the other workstation ended early: " << other.said.keys().join(' ').toStdString();
    EXPECT_EQ(other.boxes, QStringList{}) << "no error and no notice at the employee's logon";
    EXPECT_EQ(other.said["caption"], "Zentary - Ida Adler (Desk)");
    EXPECT_EQ(other.said["user"], "1");
    EXPECT_EQ(other.said["status"], "Desk");
    EXPECT_EQ(other.said["rowstate"], QString::number(int(dsBrowse))) << "the own record posted, its lock let go";
    // An employee's role: her own status and record, no administrator's rights.
    EXPECT_EQ(other.said["statusbox"], "1");
    EXPECT_EQ(other.said["statustext"], "Desk");
    EXPECT_EQ(other.said["home"], "1") << "Home goes to her own record";
    EXPECT_EQ(other.said["edit"], "1") << "her own record";
    EXPECT_EQ(other.said["changepassword"], "1");
    EXPECT_EQ(other.said["insert"], "0");
    EXPECT_EQ(other.said["delete"], "0");
    EXPECT_EQ(other.said["idlehooks"], "1") << "the activity library of the program's library folder";

    EXPECT_FALSE(XOtherClient::KeyIsFree(XK_d, ControlMask | Mod1Mask)) << "Desk is hers";
    EXPECT_FALSE(XOtherClient::KeyIsFree(XK_i, ControlMask | Mod1Mask)) << "In is hers";
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_h, ControlMask | Mod1Mask)) << "Home has no key";
    EXPECT_EQ(heldLocks(), "0");

    // The first workstation sees her at her desk after a refresh.
    click(form->BitBtnEmpRefresh);
    ASSERT_TRUE(DataMod->TableEmp->FindKey({"Ida", "Adler"}));
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Desk");

    // Her logoff lets the keys go.
    other.process.closeWriteChannel();
    EXPECT_TRUE(other.readUntil("idlehooks"));
    EXPECT_EQ(other.said["statusdialog"], "Desk") << "at her desk, the logoff asks for the status to leave";
    EXPECT_EQ(other.said["caption"], "Zentary - Guest");
    EXPECT_EQ(other.said["idlehooks"], "0");
    EXPECT_TRUE(other.process.waitForFinished(60000));
    EXPECT_EQ(other.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.process.exitCode(), 0);
    EXPECT_EQ(other.boxes, QStringList{});
    EXPECT_TRUE(XOtherClient::KeyIsFree(XK_d, ControlMask | Mod1Mask)) << "released";
    EXPECT_EQ(heldLocks(), "0");
}

}  // namespace
