// Logging on and off through the real board window, on both database backends: the Logon dialog driven
// as the user does, the saved logon, and the faults a failed or ambiguous logon used to leave behind.
#include "AccountsFixture.h"

#include "accounts/FormLogon.h"
#include "accounts/PasswordDialogs.h"
#include "common/ACComboBox.h"
#include "data/EmployeeEdit.h"
#include "session/NetworkUserName.h"
#include "status/FormStatus.h"
#include "status/PresenceHooks.h"
#include "WidgetTesting.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>

using zt::testing::AccountsTest;
using zt::testing::kCtrlAlt;
using zt::testing::ModalSteps;

namespace {

// Each test below runs once for each backend in BothBackends, on the accounts fixture.
template <typename BackendT>
class Logon : public AccountsTest<BackendT> {};
TYPED_TEST_SUITE(Logon, zt::testing::BothBackends, zt::testing::BackendName);

// Replaces the name box's text by typing, as the user does (type-ahead included).
void typeName(TFormLogon &d, const char *name) {
    // Clearing first makes the typed keys the whole text; typing, unlike setEditText, also lets
    // the box complete the name.
    d.EditName->lineEdit()->clear();
    QTest::keyClicks(d.EditName->lineEdit(), name);
}

// Each row sets the administrator's password and the saved logon, runs the start-up logon through
// the dialog it expects, and checks who is logged on and what is saved afterwards.
TYPED_TEST(Logon, TheLogonTable) {
    struct Case {
        const char *what;
        const char *adminPassword;  // nullptr: none set yet
        const char *savedUser;      // nullptr: nothing saved
        const char *savedForm;      // "current": the account's stored form now; "stale": one of an older password
        const char *savePassword;
        bool dialog, placeholder;
        const char *name, *password;  // typed; nullptr: left as the dialog shows it
        const char *error;            // the box that OK gives (the dialog is then cancelled)
        int key;                      // who is logged on afterwards
        const char *savedAs;          // Logon\User afterwards
    } cases[] = {
        {"admin with no password set yet", nullptr, nullptr, nullptr, "Yes", false, false, nullptr, nullptr, nullptr, 0, ""},
        {"admin with its password", "boss", nullptr, nullptr, "Yes", true, false, "admin", "boss", nullptr, 0, "admin"},
        {"ADMIN typed completes to admin", "boss", nullptr, nullptr, "Yes", true, false, "ADMIN", "boss", nullptr, 0, "admin"},
        {"admin, names no account", "boss", nullptr, nullptr, "Yes", true, false, "admin,", "boss", "Incorrect name!", -1, ""},
        {"a saved ADMIN shows no saved password", "boss", "ADMIN", "current", "Yes", true, false, nullptr, "boss", nullptr, 0, "admin"},
        {"employee with a password", "boss", nullptr, nullptr, "Yes", true, false, "Berg, Anna", "anna1", nullptr, 1, "Berg, Anna"},
        {"employee without a password", "boss", nullptr, nullptr, "Yes", true, false, "Costa, Bruno", "any", nullptr, 2, "Costa, Bruno"},
        {"wrong password", "boss", nullptr, nullptr, "Yes", true, false, "Berg, Anna", "Anna1", "Incorrect password!", -1, ""},
        {"unknown name", "boss", nullptr, nullptr, "Yes", true, false, "Nobody, Here", "x", "Incorrect name!", -1, ""},
        {"a saved logon that matches", "boss", "Berg, Anna", "current", "Yes", true, true, nullptr, nullptr, nullptr, 1, "Berg, Anna"},
        {"a saved logon made stale elsewhere", "boss", "Berg, Anna", "stale", "Yes", true, false, nullptr, nullptr, "Incorrect password!", -1, "Berg, Anna"},
        {"Save Password No", "boss", "Berg, Anna", "current", "No", true, false, nullptr, "anna1", nullptr, 1, "Berg, Anna"},
        {"the saved password is its account's only", "boss", "Berg, Anna", "current", "Yes", true, true, "Dietz, Clara", nullptr, "Incorrect password!", -1, "Berg, Anna"},
        {"a saved employee without a password", "boss", "Costa, Bruno", nullptr, "Yes", false, false, nullptr, nullptr, nullptr, 2, "Costa, Bruno"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty AdminPassword means the administrator has none yet; the administrator's form is
        // encoded with key 0.
        this->setEmployee(0, {{"AdminPassword", c.adminPassword ? EncodePassword(c.adminPassword, 0) : QString()}});
        // Only a saved name starting with "Berg" maps to employee 1. Every other saved name,
        // "ADMIN" included, maps to key 0, whose stored form then counts as "current".
        const int savedKey = c.savedUser && QString(c.savedUser).startsWith("Berg") ? 1 : 0;
        // "stale" is a form of "anna0", a password Anna does not have, so the saved form no longer
        // matches her stored one.
        const QString savedForm = !c.savedForm ? QString()
                                  : QString(c.savedForm) == "stale" ? EncodePassword("anna0", 1)
                                                                    : this->storedPasswordOf(savedKey);
        this->saveLogon(c.savedUser ? c.savedUser : "", savedForm, c.savePassword);
        // Boxes from the previous row are dropped, so that the errors below come from this row
        // only.
        this->boxes.clear();

        ModalSteps steps;
        bool placeholderShown = false, saveTicked = false;
        QStringList errors;
        const std::function<void(TFormLogon &)> fill = [&](TFormLogon &d) {
            // The name box's own edit is frameless inside it, and lower than a stand-alone edit would be.
            std::vector<std::string> clipped = zt::testing::ClippedControls(&d);
            // Only this one clipping report is tolerated; any other clipped control fails the row.
            std::erase(clipped, "QLineEdit is too small for its text");
            EXPECT_EQ(clipped, std::vector<std::string>{});
            placeholderShown = d.SavedPasswordShown();
            saveTicked = d.CheckBoxSavePassword->isChecked();
            if (c.name) typeName(d, c.name);
            if (c.password) {
                d.EditPassword->selectAll();
                QTest::keyClicks(d.EditPassword, c.password);
            }
            // Only the boxes that this OK click adds count as errors.
            const size_t before = this->boxes.shown().size();
            d.ButtonOK->click();
            for (size_t i = before; i < this->boxes.shown().size(); ++i) errors << this->boxes.shown()[i].text;
            // After an error box the dialog stays open, so it is cancelled to let DoLogon return.
            if (!errors.isEmpty()) d.ButtonCancel->click();
        };
        // With no dialog expected, the step fails the row if the dialog appears anyway, and
        // cancels it.
        if (c.dialog) steps.when<TFormLogon>(fill);
        else steps.never<TFormLogon>([](TFormLogon &d) { d.ButtonCancel->click(); });
        // An account without a password (the administrator's before it has one, Bruno's) is offered a
        // first one, which is not set here; no other is.
        auto noFirstPassword = [](TFormSetPassword &d) { d.ButtonCancel->click(); };
        // Key 2 is Bruno, who has no password, and key 0 with no admin password is the bare
        // administrator; only these are offered a first password.
        if (c.key == 2 || (c.key == 0 && !c.adminPassword)) steps.when<TFormSetPassword>(noFirstPassword);
        else steps.never<TFormSetPassword>(noFirstPassword);
        DoLogon(TLogonOccasion::StartUp);

        EXPECT_EQ(placeholderShown, c.placeholder);
        // The Save Password tick is checked against the saved setting only when a user was saved
        // and the dialog ran.
        if (c.dialog && c.savedUser) {
            EXPECT_EQ(saveTicked, QString(c.savePassword) == "Yes");
        }
        EXPECT_EQ(errors, c.error ? QStringList{c.error} : QStringList{});
        // A key of -1 means nobody is logged on, as after a failed or cancelled logon.
        EXPECT_EQ(DataMod->FUserKey, c.key);
        EXPECT_EQ(ReadAppString("Logon\\User", ""), c.savedAs);
        // A logged-on employee (key above 0) must be the current employee row, with the status
        // Desk and the idle hooks loaded.
        if (c.key > 0) {
            EXPECT_EQ(DataMod->TableEmpEmpKey->AsInteger(), c.key) << "the own record is current";
            EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Desk");
            EXPECT_TRUE(this->form->IdleHooksLoaded());
        }
        if (c.dialog && !c.error) {
            // After a successful logon through the dialog, Logon\Password holds the account's
            // stored form, never the typed text.
            EXPECT_EQ(ReadAppString("Logon\\Password", "?"), this->storedPasswordOf(c.key));
            EXPECT_EQ(ReadAppString("Logon\\Save Password", "?"), c.savePassword);
        }
        // Logging off here keeps each row from starting with the previous row's account.
        this->logOffAndRelease();
    }
}

TYPED_TEST(Logon, AnEmployeeLogonPutsTheOwnRecordToDeskAndHoldsThePresence) {
    // The logon works on the current employee row, so Anna's row is found first.
    ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
    PerformLogon("Berg, Anna");
    EXPECT_EQ(DataMod->FUserName, "Berg, Anna");
    // The title shows the first name before the last, and the status in brackets.
    EXPECT_EQ(this->form->windowTitle(), "Zentary - Anna Berg (Desk)");
    EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), "") << "the remark is cleared";
    EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
    // Hot key 0 (In) and hot key 5 (Desk) have keys set for Anna; hot key 1 has none.
    EXPECT_TRUE(this->hotKeys->Registered(0)) << "In";
    EXPECT_TRUE(this->hotKeys->Registered(5)) << "Desk";
    EXPECT_FALSE(this->hotKeys->Registered(1)) << "a hot-key field of 0 is not registered";
    EXPECT_TRUE(this->form->MenuItemTrayStatus->isVisible());
    EXPECT_TRUE(this->boxes.shown().empty()) << "she made the last change herself";

    // The Logoff command: at the Desk, the Your Status dialog asks for the status to leave; its OK keeps
    // Desk, and the logoff goes on and lets the presence go.
    ModalSteps leave;
    // asked is a handle that tells, after the logoff, whether the Status dialog ran.
    auto asked = leave.when<TFormStatus>([](TFormStatus &d) {
        EXPECT_EQ(d.ComboBoxStatus->currentText(), "Desk");
        d.ButtonOK->click();
    });
    // The logoff keeps the Desk status chosen, logs back to Guest, unloads the idle hooks,
    // releases the hot keys and hides the tray status item.
    this->form->MenuItemLogoff->trigger();
    EXPECT_TRUE(*asked);
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "Desk");
    EXPECT_EQ(DataMod->FUserKey, -1);
    EXPECT_EQ(this->form->windowTitle(), "Zentary - Guest");
    EXPECT_FALSE(this->form->IdleHooksLoaded());
    EXPECT_FALSE(this->hotKeys->Registered(0));
    EXPECT_FALSE(this->form->MenuItemTrayStatus->isVisible());
}

TYPED_TEST(Logon, AFirstPasswordIsStoredAndSavedWithTheLogon) {
    ModalSteps steps;
    // The first password that Bruno is offered is set to "bruno1".
    steps.when<TFormSetPassword>([](TFormSetPassword &d) {
        QTest::keyClicks(d.EditNewPassword, "bruno1");
        QTest::keyClicks(d.EditNewPasswordRetype, "bruno1");
        d.ButtonOK->click();
    });
    this->setAdminPassword("boss");
    // Saving is "No" here, but once the first password is set, Save Password is "Yes" and the new
    // form is saved with it.
    this->saveLogon("Costa, Bruno", QString(), "No");
    DoLogon(TLogonOccasion::StartUp);  // no password yet: no Logon dialog
    ASSERT_EQ(DataMod->FUserKey, 2);
    const QString stored = this->storedPasswordOf(2);
    EXPECT_TRUE(PasswordMatches("bruno1", stored));
    EXPECT_EQ(ReadAppString("Logon\\Password", ""), stored);
    EXPECT_EQ(ReadAppString("Logon\\Save Password", ""), "Yes");
    EXPECT_EQ(ReadAppString("Logon\\User", ""), "Costa, Bruno") << "not written by the first password";
    // The network user is checked only where a network user name can be read.
    if (std::optional<std::string> net = zt::session::NetworkUserName()) {
        EXPECT_EQ(ReadAppString("Logon\\NetUser", ""), QString::fromStdString(*net));
    }
    // No box may show the stored form of the new password.
    for (const auto &box : this->boxes.shown()) EXPECT_FALSE(box.text.contains(stored)) << "no stored form in a box";
}

TYPED_TEST(Logon, AFirstPasswordSetOnAnotherWorkstationIsNeverSetAgain) {
    // The administrator's password is written as if by another workstation (the last argument
    // false), so a first password must not be offered here.
    this->setEmployee(0, {{"AdminPassword", EncodePassword("boss", 0)}}, false);
    ModalSteps steps;
    // If the Set Password dialog does appear, the step fails the test and still tries to set
    // "other1", so the check of "boss" below would catch an overwrite.
    steps.never<TFormSetPassword>([](TFormSetPassword &d) {
        QTest::keyClicks(d.EditNewPassword, "other1");
        QTest::keyClicks(d.EditNewPasswordRetype, "other1");
        d.ButtonOK->click();
    });
    auto loggingOn = steps.when<TFormLogon>([](TFormLogon &d) { d.ButtonCancel->click(); });
    DoLogon(TLogonOccasion::StartUp);
    EXPECT_TRUE(*loggingOn) << "the password set elsewhere is asked for";
    EXPECT_EQ(DataMod->FUserKey, -1);
    // Re-reading the master row shows what the server holds, not this client's copy.
    DataMod->TableMaster->Refresh();
    EXPECT_TRUE(PasswordMatches("boss", DataMod->TableMasterAdminPassword->AsString()));
}

TYPED_TEST(Logon, APasswordSetOnAnotherWorkstationIsAskedFor) {
    this->setAdminPassword("boss");
    // Saved as Bruno without a password, the start-up would otherwise log him on without the
    // dialog.
    this->saveLogon("Costa, Bruno", QString(), "No");
    // The new password is written as if by another workstation, so the logon must ask for it
    // rather than offer a first one.
    this->setEmployee(2, {{"EmpPassword", EncodePassword("bruno9", 2)}}, false);
    ModalSteps steps;
    steps.never<TFormSetPassword>([](TFormSetPassword &d) { d.ButtonCancel->click(); });
    auto loggingOn = steps.when<TFormLogon>([](TFormLogon &d) { d.ButtonCancel->click(); });
    DoLogon(TLogonOccasion::StartUp);
    EXPECT_TRUE(*loggingOn) << "her new password is asked for";
    EXPECT_EQ(DataMod->FUserKey, -1);
}

// FindEmployeeByName gives 0 only for the exact "admin"; other admin-like names give -1 and leave
// the view alone. Every employee search, found or not, resets the group and the status filter to
// "All", in either name order. "Berg,Anna" still finds Anna, while "Dietz, clara", in the wrong
// letter case, finds nobody.
TYPED_TEST(Logon, AdminResolvesExactlyAndNameSearchesResetTheBoard) {
    struct Case {
        const char *name;
        int key;
        bool resetsView;
    } cases[] = {
        {"admin", 0, false},  {"ADMIN", -1, false},      {"admin,", -1, false}, {"Admin, ", -1, false},
        {"Berg, Anna", 1, true}, {"Berg,Anna", 1, true}, {"Berg", -1, true},    {"Dietz, clara", -1, true},
    };
    for (const char *order : {"First Last", "Last, First"}) {
        this->form->SetView("All", "All", order, false);
        for (const Case &c : cases) {
            // The view is narrowed to Sales and Here before each search, so that a reset shows as
            // "All".
            this->form->SetView("Sales", "Here", order, false);
            EXPECT_EQ(FindEmployeeByName(c.name), c.key) << c.name << " / " << order;
            EXPECT_EQ(this->form->FGroup, c.resetsView ? "All" : "Sales") << c.name;
            EXPECT_EQ(DataMod->FStatusFilter, c.resetsView ? "All" : "Here") << c.name;
        }
    }
    // The saved name "ADMIN" fails the saved logon, and no box appears.
    EXPECT_FALSE(CheckSavedLogon("ADMIN", QString())) << "the loose admin is no account";
    EXPECT_TRUE(this->boxes.shown().empty());
}

// Each row makes posting Anna's logon fail, either through a lock held by another client or
// through a post that throws, and then checks that nothing of the logon is left.
TYPED_TEST(Logon, AFailedEmployeeLogonIsUndone) {
    struct Case {
        const char *what;
        bool lockedElsewhere;
    } cases[] = {{"the record is locked by another client", true}, {"the post is refused", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto other = this->connect();
        // otherRow is employee 1's row as the second client sees it; Edit there locks it against
        // this client.
        auto otherRow = this->otherClientRow(*other, 1);
        if (c.lockedElsewhere) otherRow->Edit();
        else DataMod->TableEmp->BeforePost = [](zt::db::TTable &) { throw std::runtime_error("post refused"); };
        this->setEmployee(0, {{"AdminPassword", EncodePassword("boss", 0)}});

        ModalSteps steps;
        steps.when<TFormLogon>([](TFormLogon &d) {
            typeName(d, "Berg, Anna");
            QTest::keyClicks(d.EditPassword, "anna1");
            d.ButtonOK->click();
        });
        EXPECT_ANY_THROW(DoLogon(TLogonOccasion::StartUp));
        // The throwing hook is removed before the checks, so that later posts in this row can
        // succeed.
        DataMod->TableEmp->BeforePost = nullptr;

        EXPECT_EQ(DataMod->FUserKey, -1);
        EXPECT_EQ(DataMod->FUserName, "");
        EXPECT_EQ(this->form->windowTitle(), "Zentary - Guest");
        EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse) << "no row left in edit state";
        EXPECT_FALSE(this->form->IdleHooksLoaded());
        EXPECT_EQ(ReadAppString("Logon\\User", ""), "") << "nothing saved for a logon that failed";
        // The other client gives up its own lock first, so that its Edit below succeeds only if
        // this client holds no lock on the row.
        if (c.lockedElsewhere) otherRow->Cancel();
        EXPECT_NO_THROW(otherRow->Edit()) << "the record lock is free";
        otherRow->Cancel();
        // Anna's row is made current again to read her status from it.
        ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
        EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "In") << "the status is as it was";
    }
}

// A library that cannot start, and a window that plugs in no library at all (the working one still in
// place): either way nobody logs on.
TYPED_TEST(Logon, WithoutTheActivityLibraryTheLogonFallsBackToGuest) {
    // Each case removes the activity library in its own way before the same logon as Anna.
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"no library hook", [] { PresenceHooks.loadIdleHooks = nullptr; }},
        {"a library that cannot start", [this] { this->useActivityLibrary(FAKE_IDLESENS_REFUSING); }},
    };
    for (const auto &[name, withoutLibrary] : cases) {
        SCOPED_TRACE(name);
        withoutLibrary();
        ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
        PerformLogon("Berg, Anna");
        EXPECT_EQ(DataMod->FUserKey, -1);
        EXPECT_EQ(this->form->windowTitle(), "Zentary - Guest");
        EXPECT_TRUE(this->boxes.shown().empty()) << "without a message";
        EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), "In");
        EXPECT_FALSE(this->form->IdleHooksLoaded());
        EXPECT_FALSE(this->hotKeys->Registered(0));
    }
}

// Two employees share the name "Berg, Anna". Neither one's password logs on by that name: each
// attempt gets the shared-name box and leaves nobody logged on.
TYPED_TEST(Logon, SameNameEmployeesCannotLogOnAsEachOther) {
    // A second Anna Berg, with a password of her own.
    this->addEmployeeElsewhere(4, "Anna", "Berg", "other4");
    this->setAdminPassword("boss");
    for (const char *password : {"other4", "anna1"}) {
        SCOPED_TRACE(password);
        ModalSteps steps;
        QStringList errors;
        steps.when<TFormLogon>([&](TFormLogon &d) {
            typeName(d, "Berg, Anna");
            QTest::keyClicks(d.EditPassword, password);
            d.ButtonOK->click();
            for (const auto &box : this->boxes.shown()) errors << box.text;
            d.ButtonCancel->click();
        });
        this->boxes.clear();
        DoLogon(TLogonOccasion::StartUp);
        EXPECT_EQ(errors, QStringList{SharedNameMessage("Berg, Anna")});
        EXPECT_EQ(DataMod->FUserKey, -1);
    }
    ASSERT_GT(FindEmployeeByName("Berg, Anna"), 0);
    // A direct logon by the shared name throws, and so leaves the idle hooks unloaded.
    EXPECT_ANY_THROW(PerformLogon("Berg, Anna"));
    EXPECT_EQ(DataMod->FUserKey, -1);
    EXPECT_FALSE(this->form->IdleHooksLoaded());
    // Even the first Anna's own stored form fails the saved logon under the shared name.
    EXPECT_FALSE(CheckSavedLogon("Berg, Anna", this->storedPasswordOf(1)));
}

// "berg, ANNA" without a password beside "Berg, Anna" with one: the name shown, typed or picked is the
// account logged on, letter for letter, and a name that only letter case could tell apart is refused.
TYPED_TEST(Logon, NamesThatDifferOnlyInLetterCaseAreTwoAccounts) {
    // Employee 4 has the first name "ANNA" and the last name "berg", so her logon name is "berg,
    // ANNA"; she has no password.
    this->addEmployeeElsewhere(4, "ANNA", "berg", "");
    this->setAdminPassword("boss");
    struct Case {
        const char *what;
        const char *saved;   // Logon\User, shown as the dialog opens (saving off: no password shown)
        const char *typed;   // typed into the name box; nullptr: as shown
        const char *picked;  // chosen from the list instead; nullptr: none
        const char *password;
        const char *error;
        int key;
    } cases[] = {
        {"the saved name shown, a wrong password", "Berg, Anna", nullptr, nullptr, "nope", "Incorrect password!", -1},
        {"the saved name shown, her password", "Berg, Anna", nullptr, nullptr, "anna1", nullptr, 1},
        {"the other saved name shown", "berg, ANNA", nullptr, nullptr, "", nullptr, 4},
        {"typed letter for letter", "", "Berg, Anna", nullptr, "anna1", nullptr, 1},
        {"typed letter for letter, a wrong password", "", "Berg, Anna", nullptr, "nope", "Incorrect password!", -1},
        {"picked from the list", "", nullptr, "Berg, Anna", "nope", "Incorrect password!", -1},
        {"the other picked from the list", "", nullptr, "berg, ANNA", "", nullptr, 4},
        {"neither letter for letter", "", nullptr, nullptr, "anna1", "shared", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Saving is "No", so the dialog shows the saved name but no saved password.
        this->saveLogon(c.saved, QString(), "No");
        this->boxes.clear();
        ModalSteps steps;
        QStringList errors;
        QString shown;
        steps.when<TFormLogon>([&](TFormLogon &d) {
            if (c.typed) typeName(d, c.typed);
            // The exact, case-sensitive match picks the right one of the two names that differ
            // only in letter case.
            if (c.picked) d.EditName->setCurrentIndex(d.EditName->findText(c.picked, Qt::MatchExactly | Qt::MatchCaseSensitive));
            // The last row has no saved, typed or picked name; "BERG, anna" matches neither
            // account letter for letter.
            if (!c.typed && !c.picked && QString(c.saved).isEmpty()) {
                // Text set as a paste would: no key, so no completion.
                d.EditName->setEditText("BERG, anna");
            }
            // shown is the name the dialog showed at OK; a successful logon must be logged on and
            // saved under exactly this name.
            shown = d.EditName->currentText();
            QTest::keyClicks(d.EditPassword, c.password);
            d.ButtonOK->click();
            for (const auto &box : this->boxes.shown()) errors << box.text;
            if (!errors.isEmpty()) d.ButtonCancel->click();
        });
        // Only "ANNA berg", who has no password, is offered a first one.
        auto noFirstPassword = [](TFormSetPassword &d) { d.ButtonCancel->click(); };
        if (c.key == 4) steps.when<TFormSetPassword>(noFirstPassword);
        else steps.never<TFormSetPassword>(noFirstPassword);
        // The Logon command is used here instead of the start-up.
        DoLogon(TLogonOccasion::UserAsked);
        // "shared" stands for the shared-name box about the text that was set, "BERG, anna".
        const QString expectedError = !c.error ? QString()
                                      : QString(c.error) == "shared" ? SharedNameMessage("BERG, anna")
                                                                     : QString(c.error);
        EXPECT_EQ(errors, expectedError.isEmpty() ? QStringList{} : QStringList{expectedError});
        EXPECT_EQ(DataMod->FUserKey, c.key);
        if (c.key > 0) {
            EXPECT_EQ(DataMod->FUserName, shown) << "the name shown is the one logged on";
            EXPECT_EQ(ReadAppString("Logon\\User", ""), shown);
            EXPECT_EQ(DataMod->TableEmpEmpKey->AsInteger(), c.key) << "her own record is current";
        }
        this->logOffAndRelease();
    }
}

// With the saved logon naming an employee without a password, the start-up logs her on at once, but the
// Logon command shows the dialog, so that someone else can log on at her workstation.
TYPED_TEST(Logon, TheLogonCommandLetsAnotherAccountLogOnAfterASavedOneWithoutAPassword) {
    // The start-up would log Bruno on at once; the Logon command still shows the dialog, with his
    // name and a read-only password box.
    this->setAdminPassword("boss");
    this->saveLogon("Costa, Bruno", QString(), "Yes");
    ModalSteps steps;
    bool readOnly = false;
    auto dialogRan = steps.when<TFormLogon>([&](TFormLogon &d) {
        EXPECT_EQ(d.EditName->currentText(), "Costa, Bruno");
        readOnly = d.EditPassword->isReadOnly();
        typeName(d, "admin");
        QTest::keyClicks(d.EditPassword, "boss");
        d.ButtonOK->click();
    });
    steps.never<TFormSetPassword>([](TFormSetPassword &d) { d.ButtonCancel->click(); });
    this->form->MenuItemLogon->trigger();
    EXPECT_TRUE(*dialogRan);
    EXPECT_TRUE(readOnly) << "she has no password to type";
    EXPECT_EQ(DataMod->FUserKey, 0);
    // The account that logged on is saved as the new Logon\User.
    EXPECT_EQ(ReadAppString("Logon\\User", ""), "admin");
}

// The name box opens with the saved name selected, so that the name typed replaces it.
TYPED_TEST(Logon, TheNameTypedIntoTheOpeningDialogReplacesTheSavedOne) {
    this->setAdminPassword("boss");
    this->saveLogon("Dietz, Clara", QString(), "No");
    ModalSteps steps;
    auto dialogRan = steps.when<TFormLogon>([&](TFormLogon &d) {
        // Waiting until the window is active makes the focus checks below meaningful.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget *focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == d.EditName || focused == d.EditName->lineEdit()) << "the name box has the focus";
        EXPECT_EQ(d.EditName->currentText(), "Dietz, Clara");
        EXPECT_EQ(d.EditName->lineEdit()->selectedText(), "Dietz, Clara");
        // The saved name is selected, so the typed text replaces it instead of adding to it.
        QTest::keyClicks(focused ? focused : d.EditName, "admin");
        EXPECT_EQ(d.EditName->currentText(), "admin");
        // When the name was not replaced, the dialog is cancelled rather than submitted under a
        // wrong name.
        if (d.EditName->currentText() != "admin") {
            d.ButtonCancel->click();
            return;
        }
        QTest::keyClicks(d.EditPassword, "boss");
        d.ButtonOK->click();
    });
    steps.never<TFormSetPassword>([](TFormSetPassword &d) { d.ButtonCancel->click(); });
    this->form->MenuItemLogon->trigger();
    EXPECT_TRUE(*dialogRan);
    EXPECT_EQ(DataMod->FUserKey, 0);
}

// The name box lists the accounts the server holds when the dialog opens, also employees added after the
// board window started, and completes typed names from them.
TYPED_TEST(Logon, TheNameListHoldsEmployeesAddedSinceTheStart) {
    this->setAdminPassword("boss");
    struct Case {
        const char *what;
        bool here;  // added by this workstation's administrator; else by another workstation
        int key;
        const char *first, *last, *typed, *password;
    } cases[] = {
        {"added here by the administrator", true, 4, "Ida", "Adler", "ad", "ida1"},
        {"added at another workstation", false, 5, "Eva", "Aaron", "aa", "eva1"},
    };
    // The names the box lists before any employee is added.
    QStringList expected = {"admin", "Berg, Anna", "Costa, Bruno", "Dietz, Clara"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDataMod &d = *DataMod;
        if (c.here) {
            // The administrator adds the employee through the normal edit, with key 4 given by
            // AddEmployee.
            PerformLogon("admin");
            AddEmployee();
            ASSERT_EQ(d.TableEmpEmpKey->AsInteger(), c.key);
            d.TableEmpEmpFirstName->SetAsString(c.first);
            d.TableEmpEmpLastName->SetAsString(c.last);
            d.TableEmpEmpPassword->SetAsString(EncodePassword(c.password, c.key));
            SaveEmployeeEdit();
            PerformLogon(QString());
        } else {
            this->addEmployeeElsewhere(c.key, c.first, c.last, c.password);
        }
        // Each new name is expected at the front of the list; after the second row it starts
        // "Aaron, Eva", "Adler, Ida", "admin".
        expected.insert(0, EmployeeLogonName(c.last, c.first));
        this->boxes.clear();

        ModalSteps steps;
        QStringList names, errors;
        QString completed;
        steps.when<TFormLogon>([&](TFormLogon &dialog) {
            for (int i = 0; i < dialog.EditName->count(); ++i) names << dialog.EditName->itemText(i);
            // "ad" must complete to "Adler, Ida" rather than to "admin", and "aa" to "Aaron, Eva".
            typeName(dialog, c.typed);
            completed = dialog.EditName->currentText();
            QTest::keyClicks(dialog.EditPassword, c.password);
            dialog.ButtonOK->click();
            for (const auto &box : this->boxes.shown()) errors << box.text;
            if (!errors.isEmpty()) dialog.ButtonCancel->click();
        });
        DoLogon(TLogonOccasion::StartUp);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(completed, EmployeeLogonName(c.last, c.first));
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(d.FUserKey, c.key);
        this->logOffAndRelease();
    }
}

TYPED_TEST(Logon, TheAdministratorsFirstPasswordThatCannotBePostedReleasesTheMasterLock) {
    // The administrator has no password yet, so the Logon command offers a first one, and posting
    // it to the master row fails.
    DataMod->TableMaster->BeforePost = [](zt::db::TTable &) { throw std::runtime_error("post refused"); };
    ModalSteps steps;
    steps.when<TFormSetPassword>([](TFormSetPassword &d) {
        QTest::keyClicks(d.EditNewPassword, "boss");
        QTest::keyClicks(d.EditNewPasswordRetype, "boss");
        d.ButtonOK->click();
    });
    EXPECT_ANY_THROW(this->form->OnClick(this->form->MenuItemLogon));
    DataMod->TableMaster->BeforePost = nullptr;
    // After the failed post, the master row is no longer in edit state.
    EXPECT_EQ(DataMod->TableMaster->State(), zt::db::dsBrowse);
    EXPECT_EQ(DataMod->FUserKey, 0) << "the administrator is logged on, without a password";
    auto other = this->connect();
    auto master = this->otherClientRow(*other, 0);
    // The other client can lock the master row, so this client holds no lock on it.
    EXPECT_NO_THROW(master->Edit()) << "the office-wide lock is free";
    master->Cancel();
    DataMod->TableMaster->Refresh();
    // The administrator still has no password on the server.
    EXPECT_TRUE(IsNoPassword(DataMod->TableMasterAdminPassword->AsString()));
}

TYPED_TEST(Logon, ARefusedHotKeyIsReportedAndTheRetryStartsClean) {
    // Anna has no key for In, Ctrl+Alt+H for Home and Ctrl+Alt+D for Desk; Desk's key is held
    // elsewhere, so only Desk fails.
    this->setEmployee(1, {{"EmpHotKeyIn", 0}, {"EmpHotKeyHome", int(kCtrlAlt | 'H')}, {"EmpHotKeyDesk", int(kCtrlAlt | 'D')}});
    this->hotKeys->HoldElsewhere(kCtrlAlt | 'D');
    ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
    PerformLogon("Berg, Anna");
    EXPECT_EQ(DataMod->FUserKey, 1) << "the logon goes on";
    ASSERT_EQ(this->boxes.shown().size(), 1u);
    EXPECT_EQ(this->boxes.shown()[0].text, "Hotkey for Desk could not be set.");
    // Hot key 1 (Home) is registered despite Desk's failure.
    EXPECT_TRUE(this->hotKeys->Registered(1));

    // The keys are changed as in the Hotkeys dialog: Home's key moves to In, ahead of it in the order.
    DataMod->TableEmp->Edit();
    // In now takes Ctrl+Alt+H, the key this client still holds for Home, so the retry must succeed
    // even with Home's old registration.
    DataMod->TableEmpEmpHotKeyIn->SetAsInteger(kCtrlAlt | 'H');
    DataMod->TableEmpEmpHotKeyHome->SetAsInteger(kCtrlAlt | 'K');
    DataMod->TableEmpEmpHotKeyDesk->SetAsInteger(kCtrlAlt | 'E');
    this->boxes.clear();
    EXPECT_TRUE(this->form->RegisterHotKeys());
    EXPECT_TRUE(this->boxes.shown().empty());
    for (int id : {0, 1, 5}) EXPECT_TRUE(this->hotKeys->Registered(id)) << id;
    // The changed keys are only edits of the row and are discarded here.
    DataMod->TableEmp->Cancel();
}

TYPED_TEST(Logon, ChangingTheOwnPasswordStoresOnlyANewOne) {
    struct Case {
        const char *what;
        int key;
        const char *old, *typed;
        bool stored;
    } cases[] = {
        {"the same password again", 1, "anna1", "anna1", false},
        {"a wrong current password", 1, "nope", "anna2", false},
        {"a new password", 1, "anna1", "anna2", true},
        {"the administrator's", 0, "boss", "boss2", true},
    };
    this->setAdminPassword("boss");
    // Each row logs on as the account, changes its password through the dialog and compares the
    // stored form before and after.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key == 0) {
            PerformLogon("admin");
        } else {
            ASSERT_EQ(FindEmployeeByName("Berg, Anna"), 1);
            PerformLogon("Berg, Anna");
        }
        const QString before = this->storedPasswordOf(c.key);
        ModalSteps steps;
        steps.when<TFormChangePassword>([&](TFormChangePassword &d) {
            QTest::keyClicks(d.EditOldPassword, c.old);
            QTest::keyClicks(d.EditNewPassword, c.typed);
            QTest::keyClicks(d.EditNewPasswordRetype, c.typed);
            this->boxes.clear();
            d.ButtonOK->click();
            // A box from OK leaves the dialog open, so it is cancelled.
            if (!this->boxes.shown().empty()) d.ButtonCancel->click();
        });
        this->form->MenuItemChangePassword->trigger();
        // Re-reading the table shows the form the server now holds.
        DataMod->TableEmpKey->Refresh();
        const QString after = this->storedPasswordOf(c.key);
        if (c.stored) {
            EXPECT_TRUE(PasswordMatches(c.typed, after));
        } else {
            EXPECT_EQ(after, before) << "the stored form is kept, and with it every saved logon";
        }
        // Whatever the outcome, neither the employee table nor the master table is left in edit
        // state.
        EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
        EXPECT_EQ(DataMod->TableMaster->State(), zt::db::dsBrowse);
        this->logOffAndRelease();
    }
}

TYPED_TEST(Logon, TheSetPasswordButtonWritesIntoTheRowBeingEdited) {
    // The administrator is set directly (key 0), without a logon.
    DataMod->FUserKey = 0;
    ASSERT_EQ(FindEmployeeByName("Costa, Bruno"), 2);
    // Bruno's row is put into edit first, so that the password is written into it.
    DataMod->TableEmp->Edit();
    ModalSteps steps;
    steps.when<TFormSetPassword>([](TFormSetPassword &d) {
        QTest::keyClicks(d.EditNewPassword, "new2");
        QTest::keyClicks(d.EditNewPasswordRetype, "new2");
        d.ButtonOK->click();
    });
    this->form->ButtonSetPassword->OnClick(this->form->ButtonSetPassword);
    // The new password is not posted on its own; it is posted with the rest of the record.
    EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsEdit) << "posted with the record";
    EXPECT_TRUE(PasswordMatches("new2", DataMod->TableEmpEmpPassword->AsString()));
    // After the dialog, the focus moves to the arrival time field.
    EXPECT_EQ(this->form->ActiveControl(), this->form->DBEditArrivalTime);
    DataMod->TableEmp->Cancel();
}

}  // namespace
