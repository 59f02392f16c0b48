// The Your Status and Return dialogs on the own record, on both backends: what each run stores and what it
// leaves behind (record lock, the own status's hooks), the countdown by a set tick counter, and the
// failures that must not leave a dialog, a lock or a paused presence behind.

#include "EmployeeEditFixture.h"
#include "WidgetTesting.h"

#include "accounts/Logon.h"
#include "controls/DateEdit.h"
#include "controls/TimeEdit.h"
#include "controls/TimePopup.h"
#include "status/FormReturn.h"
#include "status/FormStatus.h"

#include "ui/MessageBox.h"
#include "ui/Timers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace zt::db;
using namespace zt::datetime;
using zt::ui::TForm;

namespace zt::testing {
namespace {

// Three days after this Friday is Monday 14 December, the date that the expected return labels
// such as MON DEC14 show. With no holiday rows it is also the next work day, so Home and Arrival
// Time land on it.
const TDateTime kFriday = EncodeDate(2026, 12, 11);  // the fixture's today, 12:03:40
const TDateTime kMonday = kFriday + 3;
// Every dialog run that gets past the record lock begins with these three hook calls, which
// release the own status. Each expectation appends to this prefix the calls that follow. A run
// that fails at the lock records nothing at all, as the locked-elsewhere case checks.
const QStringList kPause{"unload", "unregister", "hide"};

// Hook calls in order, readable in a failure.
std::string calls(const QStringList &list) { return list.join(QStringLiteral(", ")).toStdString(); }

// Each test runs once per backend given at the instantiation at the end. presence_ and the
// restart, insert and lookup helpers come from EmployeeEditTest.
class StatusDialogs : public EmployeeEditTest {
protected:
    // The tick sources installed by the countdown tests capture a local tick counter by reference.
    // The logon hook captures this fixture. Both are cleared before the base teardown so that
    // nothing left installed reads a dead variable after the test.
    void TearDown() override {
        LogonHooks = {};
        zt::ui::SetTickCountForTesting(nullptr);
        EmployeeEditTest::TearDown();
    }

    // Ann Lee logged on, her record current, the dialogs plugged in.
    TDataMod &logOnAnn(const QString &status, const QVariantMap &more = {}) {
        // Every logon starts with the remark "At my desk", which several cases expect to survive a
        // run. Columns passed in more are merged over it, so a caller can override the remark or
        // add stamp columns.
        QVariantMap row{{"EmpRemark", "At my desk"}};
        for (auto it = more.begin(); it != more.end(); ++it) row[it.key()] = it.value();
        // The own row is key 1, stamped at 9:00 on the fixture's Friday.
        insertRows(kEmployeeTable, {employee(1, "Ann", "Lee", status, kFriday + EncodeTime(9, 0), 1, row)});
        TDataMod &dm = openAs(1);
        // Recording "refresh" in presence_ shows where in the sequence each run refreshes the own
        // status.
        LogonHooks.refreshMyStatus = [this] { presence_ << "refresh"; };
        InstallStatusDialogs();
        EXPECT_TRUE(findKey(dm, 1));
        return dm;
    }

    // value(0) is the first row in Key order. That is employee 1 even in the test that adds
    // employee 2.
    QVariant stored(const QString &column) { return storedColumn(kEmployeeTable, QStringLiteral("Key"), column).value(0); }
    // Another client can lock the own row: the dialog let its lock go.
    bool lockFree() { return otherClientEditsEmployee(1); }

    // when<T> registers an answer for the next modal form of type T. It returns a flag that the
    // tests read afterwards to prove that the answer actually ran.
    ModalSteps steps_;
    // An unexpected box (an error the application shows) is recorded, never left blocking the test.
    zt::ui::MessageBoxRecorder boxes_;
};

// The answer, and then Cancel for a dialog that the answer left open, so that the case fails instead of
// hanging.
std::function<void(TFormStatus &)> thenCloseIfOpen(std::function<void(TFormStatus &)> answer) {
    // The zero-delay timer fires inside the dialog's modal loop, after the answer has run. If the
    // answer already closed the dialog, the timer returns early. Because f is the timer's context
    // object, Qt drops the call if the form is destroyed first.
    return [answer](TFormStatus &f) {
        answer(f);
        QTimer::singleShot(0, &f, [&f] {
            if (!f.isVisible()) return;
            ADD_FAILURE() << "the dialog stayed open";
            f.ButtonCancel->click();
        });
    };
}

using Steps = std::function<void(TFormStatus &)>;

// The dialog's rules on one run each: what it opens with, the user's answer, and what is stored.
TEST_P(StatusDialogs, EachRunStoresWhatItsAnswerSaysAndLetsTheRecordGo) {
    // applyFirst, status and postOnly are passed as the first three arguments of ShowStatusDialog.
    // presenceAfterPause lists the hook calls expected after kPause.
    struct Case {
        const char *name;
        const char *statusBefore;
        bool applyFirst;
        const char *status;
        bool postOnly;
        Steps answer;
        bool result;
        const char *storedStatus, *storedRemark;
        QStringList presenceAfterPause;
    } cases[] = {
        {"logoff at the desk, OK", "Desk", false, "Home", true,
         [](TFormStatus &f) { f.ButtonOK->click(); }, true, "Desk", "At my desk", {}},
        {"logoff at Idle: nothing selected, OK keeps Idle", "Idle", false, "Home", true,
         [](TFormStatus &f) {
             // Idle is not one of the combo's entries, so the dialog opens with no selection
             // (index -1). OK must then leave the stored Idle as it was.
             EXPECT_EQ(f.ComboBoxStatus->currentIndex(), -1);
             f.ButtonOK->click();
         },
         true, "Idle", "At my desk", {}},
        {"logoff, Home picked and a remark typed", "In", false, "Home", true,
         [](TFormStatus &f) {
             // H selects Home by its first letter.
             QTest::keyClick(f.ComboBoxStatus, Qt::Key_H);
             EXPECT_EQ(f.EditRemark->text(), "") << "a status picked clears the remark";
             QTest::keyClicks(f.EditRemark, "Back tomorrow");
             f.ButtonOK->click();
         },
         true, "Home", "Back tomorrow", {}},
        {"logoff, Cancel", "In", false, "Home", true,
         [](TFormStatus &f) {
             // After a pick, Cancel keeps In. The own status is loaded, shown, registered and
             // refreshed again, in that order.
             QTest::keyClick(f.ComboBoxStatus, Qt::Key_H);
             f.ButtonCancel->click();
         },
         false, "In", "At my desk", {"load", "show", "register", "refresh"}},
        {"close with Home applied, Cancel undoes the status", "In", true, "Home", true,
         [](TFormStatus &f) {
             // With applyFirst the dialog opens on the given status already selected. Cancel must
             // still restore the In that was stored before.
             EXPECT_EQ(f.ComboBoxStatus->currentText(), "Home");
             f.ButtonCancel->click();
         },
         false, "In", "At my desk", {"load", "show", "register", "refresh"}},
        {"Lunch hot key path: OK re-arms the own status", "Desk", true, "Lunch", false,
         [](TFormStatus &f) { f.ButtonOK->click(); }, true, "Lunch", "At my desk",
         {"unregister", "register", "load", "show", "refresh"}},
        {"a 50-character remark keeps its first 39", "Desk", false, "Home", false,
         [](TFormStatus &f) {
             // No status is picked here, so Desk stays. Because postOnly is false, OK re-arms the
             // own status, as in the Lunch case.
             f.EditRemark->setText(QString(50, QChar('r')));
             f.ButtonOK->click();
         },
         true, "Desk", "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr", {"unregister", "register", "load", "show", "refresh"}},
        {"Esc cancels", "Desk", false, "Home", true,
         [](TFormStatus &f) { QTest::keyClick(&f, Qt::Key_Escape); }, false, "Desk", "At my desk",
         {"load", "show", "register", "refresh"}},
    };
    // Every case but the first calls restart() before logging on again. The first uses the state
    // the fixture set up.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) restart();
        first = false;
        TDataMod &dm = logOnAnn(c.statusBefore);
        // Clearing after logon leaves only the boxes shown during this dialog run.
        boxes_.clear();
        std::shared_ptr<bool> ran = steps_.when<TFormStatus>(thenCloseIfOpen(c.answer));
        const bool result = ShowStatusDialog(c.applyFirst, c.status, c.postOnly, false);
        // Google Test evaluates the streamed message only when the check fails. So shown()[0] is
        // read only when at least one box exists.
        EXPECT_TRUE(boxes_.shown().empty()) << boxes_.shown()[0].text.toStdString();
        EXPECT_TRUE(*ran);
        EXPECT_EQ(result, c.result);
        // Whatever the answer, no run may leave the record in edit state.
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
        EXPECT_EQ(stored("EmpStatus").toString(), c.storedStatus);
        EXPECT_EQ(stored("EmpRemark").toString(), c.storedRemark);
        // Comparing joined strings makes a failure print both whole sequences.
        EXPECT_EQ(calls(presence_), calls(kPause + c.presenceAfterPause));
        EXPECT_TRUE(lockFree());
    }
}

// The In status asks for a return time, so the Return dialog comes first, with the time edit
// active and its popup requested. The status dialog opens only after that dialog's OK.
TEST_P(StatusDialogs, TheInHotKeyAsksTheReturnTimeFirstThenFocusesTheRemark) {
    TDataMod &dm = logOnAnn("Desk");
    bool timePopupAsked = false;
    steps_.when<TFormReturn>([&](TFormReturn &r) {
        timePopupAsked = r.FFocusTime || (r.EditTime->HasPopup());
        EXPECT_EQ(r.ActiveControl(), r.EditTime);
        EXPECT_FALSE(r.CheckBoxReturn->isChecked()) << "In starts at now, rounded up";
        r.EditDate->SetDate(kMonday);
        r.EditTime->SetTime(EncodeTime(9, 45));
        r.ButtonOK->click();
    });
    steps_.when<TFormStatus>([](TFormStatus &f) {
        EXPECT_EQ(f.ActiveControl(), f.EditRemark);
        EXPECT_EQ(f.ComboBoxStatus->currentText(), "In");
        // The label shows the date and time picked in the Return dialog, Monday at 9:45.
        EXPECT_EQ(f.LabelReturn->text(), "MON DEC14 9:45 AM");
        EXPECT_EQ(f.EditRemark->text(), "At my desk") << "a status applied first keeps the remark";
        f.EditRemark->setText("Meeting");
        f.ButtonOK->click();
    });
    EXPECT_TRUE(ShowStatusDialog(true, "In", false, false));
    EXPECT_TRUE(timePopupAsked);
    EXPECT_EQ(stored("EmpStatus").toString(), "In");
    // The stored return is the picked date plus the picked time.
    EXPECT_DOUBLE_EQ(stored("EmpReturn").toDouble(), kMonday + EncodeTime(9, 45));
    EXPECT_EQ(stored("EmpRemark").toString(), "Meeting");
    // The own key stamps the record that it posts.
    EXPECT_EQ(stored("EmpLastUpdatedBy").toInt(), 1);
    EXPECT_EQ(calls(presence_), calls(kPause + QStringList({"unregister", "register", "load", "show", "refresh"})));
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
}

TEST_P(StatusDialogs, FirstLettersPickAStatusAtOnceAndAreSwallowed) {
    logOnAnn("Desk");
    steps_.when<TFormStatus>([](TFormStatus &f) {
        // Desk has no return time, so the calendar button starts disabled. Each later pick
        // switches the button with its status.
        EXPECT_FALSE(f.BitBtnCalendar->isEnabled()) << "no return time at the desk";
        struct Key {
            Qt::Key key;
            const char *status, *remark;
            bool returnButton;
        } keys[] = {
            {Qt::Key_L, "Lunch", "", true},
            {Qt::Key_Z, "Lunch", "", true},  // no status begins with Z
            {Qt::Key_D, "Desk", "", false},
            {Qt::Key_B, "Break", "", true},
        };
        for (const Key &k : keys) {
            QTest::keyClick(f.ComboBoxStatus, k.key);
            EXPECT_EQ(f.ComboBoxStatus->currentText(), k.status) << k.status;
            EXPECT_EQ(f.EditRemark->text(), k.remark) << k.status;
            EXPECT_EQ(f.BitBtnCalendar->isEnabled(), k.returnButton) << k.status;
        }
        // The same letter again changes nothing: the remark typed since stays.
        f.EditRemark->setText("Coffee");
        // Break is already selected, so the same letter again clears nothing. The label still
        // shows the return time the first B gave.
        QTest::keyClick(f.ComboBoxStatus, Qt::Key_B);
        EXPECT_EQ(f.EditRemark->text(), "Coffee");
        EXPECT_EQ(f.LabelReturn->text(), "FRI DEC11 12:20 PM");
        f.ButtonOK->click();
    });
    EXPECT_TRUE(ShowStatusDialog(false, "Home", true, false));
    EXPECT_EQ(stored("EmpStatus").toString(), "Break");
    EXPECT_DOUBLE_EQ(stored("EmpReturn").toDouble(), kFriday + EncodeTime(12, 20));
    EXPECT_EQ(stored("EmpRemark").toString(), "Coffee");
}

// At close: Home applied, and ten untouched seconds of the tick counter confirm the dialog.
TEST_P(StatusDialogs, TheCloseCountdownConfirmsAfterTenSecondsOfTheTickCounter) {
    // 0xFFFFF000 lies 4096 ms below the 32-bit wrap. The counter therefore passes zero between the
    // fifth and sixth second (4096 < 5000), and the title must still drop by one each second.
    std::uint32_t tick = 0xFFFFF000u;  // the count runs across the counter's wrap
    zt::ui::SetTickCountForTesting([&] { return tick; });
    logOnAnn("Desk");
    QStringList captions;
    steps_.when<TFormStatus>([&](TFormStatus &f) {
        EXPECT_EQ(f.ComboBoxStatus->currentText(), "Home");
        EXPECT_EQ(f.LabelReturn->text(), "MON DEC14 8:30 AM");
        captions << f.windowTitle();
        // Each second posts one timer before the tick advances, which must not change the title,
        // and one after. Titles are read after seconds 1 to 9. The tenth second confirms the
        // dialog, so its title is not read. Together with the opening "(10)" that makes ten
        // captions.
        for (int second = 1; second <= 10; ++second) {
            f.Timers()->PostTimer(TFormStatus::kCountdownTimerId);  // a tick before its second: no change
            QCoreApplication::processEvents();
            tick += 1000;
            f.Timers()->PostTimer(TFormStatus::kCountdownTimerId);
            QCoreApplication::processEvents();
            if (second < 10) captions << f.windowTitle();
        }
    });
    // At close the dialog offers Home with its return at the next work day's arrival time, Monday
    // 8:30. Letting the countdown run out confirms that offer.
    EXPECT_TRUE(ConfirmLeaveStatus(true));  // closing the program
    EXPECT_EQ(captions, (QStringList{"Your Status (10)", "Your Status (9)", "Your Status (8)", "Your Status (7)",
                                     "Your Status (6)", "Your Status (5)", "Your Status (4)", "Your Status (3)",
                                     "Your Status (2)", "Your Status (1)"}));
    EXPECT_EQ(stored("EmpStatus").toString(), "Home");
    EXPECT_DOUBLE_EQ(stored("EmpReturn").toDouble(), kMonday + EncodeTime(8, 30));
    EXPECT_EQ(calls(presence_), calls(kPause)) << "after a logoff's post the own status stays released";
    EXPECT_TRUE(lockFree());
}

// The fourth argument is true only here among the ShowStatusDialog calls in this file. This is the
// run whose title counts down.
TEST_P(StatusDialogs, AnyChangeEndsTheCountdownForGood) {
    struct Case {
        const char *name;
        Steps change;
    } cases[] = {
        {"a character typed in the remark", [](TFormStatus &f) { QTest::keyClicks(f.EditRemark, "x"); }},
        {"another status", [](TFormStatus &f) { QTest::keyClick(f.ComboBoxStatus, Qt::Key_L); }},
        {"the return button",
         [](TFormStatus &f) {
             // Opening the Return dialog from the status dialog needs its own answer. It is
             // registered on a separate ModalSteps that lives until click() returns, which happens
             // after that nested dialog closes. Cancel leaves the return time as it was.
             auto cancel = std::make_shared<ModalSteps>();
             cancel->when<TFormReturn>([](TFormReturn &r) { r.ButtonCancel->click(); });
             f.BitBtnCalendar->click();
         }},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) restart();
        first = false;
        // Each case starts at 5000 ms. After 3000 ms more the title reads 10 − 3 = 7. Then 60000
        // ms more, far past the ten seconds, must not confirm once the change has been made.
        std::uint32_t tick = 5000;
        zt::ui::SetTickCountForTesting([&] { return tick; });
        logOnAnn("Desk");
        steps_.when<TFormStatus>([&](TFormStatus &f) {
            tick += 3000;
            f.Timers()->PostTimer(TFormStatus::kCountdownTimerId);
            QCoreApplication::processEvents();
            EXPECT_EQ(f.windowTitle(), "Your Status (7)");
            c.change(f);
            EXPECT_EQ(f.windowTitle(), "Your Status");
            EXPECT_FALSE(f.CountdownRunning());
            tick += 60000;
            f.Timers()->PostTimer(TFormStatus::kCountdownTimerId);
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.isVisible()) << "the dialog waits for the user";
            EXPECT_EQ(f.windowTitle(), "Your Status");
            f.ButtonCancel->click();
        });
        EXPECT_FALSE(ShowStatusDialog(true, "Home", true, true));
        // Cancel undoes the Home that was applied first.
        EXPECT_EQ(stored("EmpStatus").toString(), "Desk");
    }
}

// A hot key another program holds: the post is declined, and the dialog says so instead of closing with
// the record still locked; Cancel then lets it go.
TEST_P(StatusDialogs, ADeclinedPostKeepsTheDialogOpenAndCancelEndsTheEdit) {
    TDataMod &dm = logOnAnn("Desk");
    // The hook refuses the hot key registration and logs "refused". This makes the post at OK fail
    // with the record still in edit.
    PresenceHooks.registerHotKeys = [this] {
        presence_ << "refused";
        return false;
    };
    zt::ui::MessageBoxRecorder boxes;
    bool stayedOpen = false;
    steps_.when<TFormStatus>([&](TFormStatus &f) {
        QTest::keyClick(f.ComboBoxStatus, Qt::Key_L);
        f.ButtonOK->click();
        QCoreApplication::processEvents();
        // processEvents lets a queued close run first. A dialog still visible with no modal result
        // therefore really turned the OK down.
        stayedOpen = f.isVisible() && f.ModalResult() == zt::ui::mrNone;
        EXPECT_EQ(dm.TableEmp->State(), dsEdit);
        f.ButtonCancel->click();
    });
    EXPECT_FALSE(ShowStatusDialog(false, "Home", false, false));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains("hot key")) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    EXPECT_EQ(stored("EmpStatus").toString(), "Desk");
    EXPECT_TRUE(lockFree());
    EXPECT_TRUE(presence_.contains("hotkeys dialog"));
}

// Another client edits a past holiday, so the Return dialog's holiday load fails to remove it.
TEST_P(StatusDialogs, AFailureBeforeTheDialogShowsUndoesItsStart) {
    // The past holiday row is what the Return dialog's load tries to remove. The second connection
    // edits that row, so the removal fails and ShowStatusDialog throws.
    insertRows(kHolidayTable, {{{"HolidayName", "Past"}, {"Day", kFriday - 20}}});
    TDataMod &dm = logOnAnn("Desk");
    auto other = secondConnection();
    auto holidays = openTable(*other, kHolidayTable, QStringLiteral("Primary"));
    holidays->First();
    holidays->Edit();
    const int formsBefore = zt::ui::FormCount();
    EXPECT_ANY_THROW(ShowStatusDialog(true, "In", false, false));
    // Releasing the other connection's edit here keeps its lock out of the lockFree check below.
    holidays->Cancel();
    EXPECT_EQ(FormReturn, nullptr);
    EXPECT_EQ(zt::ui::FormCount(), formsBefore) << "no dialog outlives the failure";
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    // This reads the field in this client's own table, not the stored row. The status applied
    // before the failure must be undone in memory as well.
    EXPECT_EQ(dm.TableEmpEmpStatus->AsString(), "Desk") << "the status applied first is undone";
    // The failure comes after the pause. The own status is therefore restored, in the same order
    // as after a Cancel.
    EXPECT_EQ(calls(presence_), calls(kPause + QStringList({"load", "show", "register", "refresh"})));
    EXPECT_TRUE(lockFree());
}

TEST_P(StatusDialogs, TheOwnRecordLockedElsewhereOpensNothing) {
    TDataMod &dm = logOnAnn("Desk");
    auto other = secondConnection();
    auto row = editEmployeeElsewhere(*other, 1);
    const int formsBefore = zt::ui::FormCount();
    // The lock is tried before any form is created and before the own status is paused. So the
    // form count and the hook log stay unchanged.
    EXPECT_THROW(ShowStatusDialog(false, "Home", true, false), RecordLockedError);
    EXPECT_EQ(zt::ui::FormCount(), formsBefore);
    EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
    EXPECT_TRUE(presence_.isEmpty()) << "nothing was paused";
    row->Cancel();
}

// The Return dialog on its own: what it opens with, the answer, and Cancel.
using ReturnSteps = std::function<void(TFormReturn &)>;

// ShowReturnDialog returns the time chosen at OK, or the current value passed in when the dialog
// is cancelled.
TEST_P(StatusDialogs, TheReturnDialogOffersAndAnswers) {
    const TDateTime fridayFive = kFriday + EncodeTime(17, 0);
    struct Case {
        const char *name;
        TDateTime current;
        ReturnSteps answer;
        TDateTime result;
    } cases[] = {
        {"no return: ticked, grey, today's next five-minute mark, OK keeps it", kNoReturnDate,
         [](TFormReturn &r) {
             EXPECT_TRUE(r.CheckBoxReturn->isChecked());
             EXPECT_FALSE(r.EditDate->CanModify());
             EXPECT_FALSE(r.EditTime->CanModify());
             EXPECT_FALSE(r.ButtonArrive->isEnabled());
             // Both edits offer now rounded up to a five-minute mark: 12:03:40 becomes 12:05.
             EXPECT_DOUBLE_EQ(r.EditDate->Date(), kFriday + EncodeTime(12, 5));
             EXPECT_DOUBLE_EQ(r.EditTime->Time(), kFriday + EncodeTime(12, 5));
             r.ButtonOK->click();
         },
         kNoReturnDate},
        {"no return cleared: the offered mark", kNoReturnDate,
         [](TFormReturn &r) {
             r.CheckBoxReturn->click();
             EXPECT_TRUE(r.EditDate->CanModify());
             EXPECT_TRUE(r.EditTime->CanModify());
             EXPECT_TRUE(r.ButtonArrive->isEnabled());
             r.ButtonOK->click();
         },
         kFriday + EncodeTime(12, 5)},
        {"No Return ticked on a real time", fridayFive,
         [](TFormReturn &r) {
             r.CheckBoxReturn->click();
             EXPECT_FALSE(r.ButtonArrive->isEnabled());
             r.ButtonOK->click();
         },
         kNoReturnDate},
        {"Arrival Time: the next work day at the arrival time", fridayFive,
         [](TFormReturn &r) {
             r.ButtonArrive->click();
             EXPECT_EQ(r.ActiveControl(), r.EditTime);
             r.ButtonOK->click();
         },
         kMonday + EncodeTime(8, 30)},
        {"Arrival Time keeps a later date", kFriday + 5 + EncodeTime(15, 0),
         [](TFormReturn &r) {
             r.ButtonArrive->click();
             QTest::keyClick(&r, Qt::Key_Return);
         },
         kFriday + 5 + EncodeTime(8, 30)},
        {"Cancel after changes keeps the current", fridayFive,
         [](TFormReturn &r) {
             r.ButtonArrive->click();
             r.CheckBoxReturn->click();
             r.ButtonCancel->click();
         },
         fridayFive},
        {"Esc keeps the current", kNoReturnDate,
         [](TFormReturn &r) {
             r.CheckBoxReturn->click();
             QTest::keyClick(&r, Qt::Key_Escape);
         },
         kNoReturnDate},
    };
    // Every case uses this one logon. Each case checks that its run leaves no form behind, so the
    // next case starts from the same count.
    logOnAnn("Out");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int formsBefore = zt::ui::FormCount();
        std::shared_ptr<bool> ran = steps_.when<TFormReturn>(c.answer);
        EXPECT_DOUBLE_EQ(ShowReturnDialog(nullptr, false, c.current), c.result);
        EXPECT_TRUE(*ran);
        EXPECT_EQ(FormReturn, nullptr);
        EXPECT_EQ(zt::ui::FormCount(), formsBefore);
    }
}

// Christmas is Friday + 14 (25 December) and New Year is Friday + 21 (1 January). The past row
// lies 20 days back.
TEST_P(StatusDialogs, TheReturnDialogBlocksTheComingHolidaysOnlyAndDropsThePastOnes) {
    insertRows(kHolidayTable, {{{"HolidayName", "Past"}, {"Day", kFriday - 20}},
                               {{"HolidayName", "Christmas"}, {"Day", kFriday + 14}},
                               {{"HolidayName", "New Year"}, {"Day", kFriday + 21}}});
    logOnAnn("Out");
    steps_.when<TFormReturn>([](TFormReturn &r) {
        EXPECT_EQ(r.EditDate->WorkDaysMask(), 0) << "weekends are not blocked here";
        EXPECT_EQ(r.EditDate->DateFormat(), "ddd mmmdd");
        // RemoveHoliday returns whether the date was in the edit's holiday list. Here it probes
        // that the two coming holidays were added, and that neither the past one nor a Saturday
        // was.
        EXPECT_TRUE(r.EditDate->RemoveHoliday(kFriday + 14));
        EXPECT_TRUE(r.EditDate->RemoveHoliday(kFriday + 21));
        EXPECT_FALSE(r.EditDate->RemoveHoliday(kFriday - 20));
        EXPECT_FALSE(r.EditDate->RemoveHoliday(kFriday + 1)) << "a Saturday";
        r.ButtonCancel->click();
    });
    ShowReturnDialog(nullptr, false, kNoReturnDate);
    // The past holiday is also deleted from the table, not just left out of the edit.
    EXPECT_EQ(storedColumn(kHolidayTable, QStringLiteral("Primary"), QStringLiteral("HolidayName")),
              (QVariantList{"Christmas", "New Year"}));
}

// processEvents lets a popup queued when the dialog shows appear before it is checked. The popup
// is hidden before Cancel, so it does not stay up.
TEST_P(StatusDialogs, OnlyAFocusTimeRequestOpensTheTimePopupByItself) {
    logOnAnn("Out");
    for (bool focusTime : {true, false}) {
        SCOPED_TRACE(focusTime);
        bool popupShown = false;
        steps_.when<TFormReturn>([&](TFormReturn &r) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(r.FFocusTime) << "each request is served once";
            popupShown = r.EditTime->HasPopup() && r.EditTime->TimePopup()->isVisible();
            if (popupShown) r.EditTime->TimePopup()->hide();
            r.ButtonCancel->click();
        });
        ShowReturnDialog(nullptr, focusTime, kFriday + EncodeTime(17, 0));
        EXPECT_EQ(popupShown, focusTime);
    }
}

// This is the same holiday lock failure as above, on the Return dialog alone, with a time request
// pending.
TEST_P(StatusDialogs, TheReturnDialogNeverOutlivesAFailedStart) {
    insertRows(kHolidayTable, {{{"HolidayName", "Past"}, {"Day", kFriday - 20}}});
    logOnAnn("Out");
    auto other = secondConnection();
    auto holidays = openTable(*other, kHolidayTable, QStringLiteral("Primary"));
    holidays->First();
    holidays->Edit();
    const int formsBefore = zt::ui::FormCount();
    EXPECT_ANY_THROW(ShowReturnDialog(nullptr, true, kNoReturnDate));
    EXPECT_EQ(FormReturn, nullptr);
    EXPECT_EQ(zt::ui::FormCount(), formsBefore);
    holidays->Cancel();
}

TEST_P(StatusDialogs, TheReturnButtonSetsTheReturnTimeAndStampsTheRecord) {
    insertRows(kEmployeeTable, {employee(2, "Bob", "Ray", "Desk", kFriday - 7, 2)});
    // Employee 2 made the last change two days earlier. A new stamp by key 1, dated now, is
    // therefore visible after the post.
    TDataMod &dm = logOnAnn("Out", {{"EmpLastUpdatedDate", kFriday - 2}, {"EmpLastUpdatedBy", 2}});
    ASSERT_TRUE(findKey(dm, 1));
    steps_.when<TFormStatus>([this](TFormStatus &f) {
        EXPECT_TRUE(f.BitBtnCalendar->isEnabled());
        EXPECT_EQ(f.LabelReturn->text(), "None");
        auto pick = std::make_shared<ModalSteps>();
        pick->when<TFormReturn>([](TFormReturn &r) {
            // Unticking No Return and then pressing Arrival Time gives the next work day at the
            // arrival time, Monday 8:30. The status dialog's label then shows that time.
            r.CheckBoxReturn->click();
            r.ButtonArrive->click();
            r.ButtonOK->click();
        });
        f.BitBtnCalendar->click();
        EXPECT_EQ(f.LabelReturn->text(), "MON DEC14 8:30 AM");
        EXPECT_EQ(f.focusWidget(), f.EditRemark);
        f.ButtonOK->click();
    });
    EXPECT_TRUE(ShowStatusDialog(false, "Home", true, false));
    EXPECT_DOUBLE_EQ(stored("EmpReturn").toDouble(), kMonday + EncodeTime(8, 30));
    EXPECT_EQ(stored("EmpLastUpdatedBy").toInt(), 1);
    EXPECT_DOUBLE_EQ(stored("EmpLastUpdatedDate").toDouble(), kFriday + EncodeTime(12, 3, 40));
    // Only the return time changed, so the status Out stays as it was.
    EXPECT_EQ(stored("EmpStatus").toString(), "Out");
}

// A post refused at OK (here a required field another step emptied): the error is shown, the dialog
// stays open on the record still in edit state, and Cancel then lets the record go as it was.
TEST_P(StatusDialogs, APostRefusedAtOkKeepsTheDialogOpenForCancel) {
    // Only the second pass restarts, because the first uses the fixture's state.
    for (bool postOnly : {true, false}) {
        SCOPED_TRACE(postOnly ? "post only" : "post with the own status");
        if (!postOnly) restart();
        TDataMod &dm = logOnAnn("Desk");
        boxes_.clear();
        bool stayedOpen = false;
        steps_.when<TFormStatus>([&](TFormStatus &f) {
            QTest::keyClick(f.ComboBoxStatus, Qt::Key_L);
            // Clearing the required last name in the data module's field makes the post at OK fail
            // with the record still in edit.
            dm.TableEmpEmpLastName->Clear();
            f.ButtonOK->click();
            QCoreApplication::processEvents();
            stayedOpen = f.isVisible() && f.ModalResult() == zt::ui::mrNone;
            EXPECT_EQ(dm.TableEmp->State(), dsEdit);
            f.ButtonCancel->click();
        });
        EXPECT_FALSE(ShowStatusDialog(false, "Home", postOnly, false));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes_.shown().size(), 1u) << "the refusal is told";
        EXPECT_EQ(dm.TableEmp->State(), dsBrowse);
        EXPECT_EQ(stored("EmpStatus").toString(), "Desk");
        // Cancel also drops the cleared last name, so the stored row is unchanged.
        EXPECT_EQ(stored("EmpLastName").toString(), "Lee");
        EXPECT_TRUE(lockFree());
    }
}

TEST_P(StatusDialogs, TheDialogsTextsFitTheirControls) {
    logOnAnn("Out");
    TFormStatus status(nullptr);
    status.show();
    status.LabelReturn->setText("WED SEP30 12:55 PM");  // the longest return text, set once the dialog is up
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedControls(&status), std::vector<std::string>{});
    TFormReturn ret(nullptr);
    ret.show();
    // The date and time edits' arrow buttons carry no text; the check reads their size as clipping.
    std::vector<std::string> clipped = ClippedControls(&ret);
    // std::erase removes every entry equal to this text, so the check holds however many arrow
    // buttons the edits carry.
    std::erase(clipped, std::string("QToolButton is too small for its text"));
    EXPECT_EQ(clipped, std::vector<std::string>{});
}

// backendName gives each instance its name, so a failure names the backend it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, StatusDialogs, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace zt::testing
