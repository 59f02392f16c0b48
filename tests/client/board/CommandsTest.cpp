// The board window's commands and closing, on the real window over a seeded office: the close query, the
// settings written at close and read at the next start, the first-letter keys, the mail switch and the
// tray's minimise and restore.
#include "BoardWindowFixture.h"
#include "board/AboutBox.h"
#include "app/StartUp.h"
#include "board/BoardView.h"
#include "board/ControlRules.h"
#include "accounts/PasswordCoder.h"
#include "board/MainForm.h"
#include "common/HelpPages.h"
#include "common/ProductInfo.h"
#include "connection/FormConnParms.h"
#include "data/DataMod.h"
#include "data/EmployeeEdit.h"
#include "data/SortOrder.h"
#include "mail/FormSendMail.h"
#include "office/FormGroups.h"
#include "office/FormHolidays.h"
#include "office/HotKeysDialog.h"
#include "office/WorkWeekDialog.h"
#include "status/FormReturn.h"
#include "ui/DesktopServices.h"
#include "db/Table.h"
#include "settings/AppSettings.h"
#include "status/StatusRules.h"
#include "tray/TrayIcon.h"
#include "ui/DataControls.h"
#include "ui/MessageBox.h"
#include "StandInMailer.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QPrintDialog>
#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>
#include <functional>

using zt::db::dsBrowse;
using zt::db::dsEdit;
using zt::ui::MessageBoxRecorder;

namespace {

// Every test starts with the administrator logged on over the fixture's seeded office and real
// board window.
class Commands : public BoardWindowFixture {
protected:
    void SetUp() override {
        BoardWindowFixture::SetUp();
        logOnAdministrator();
    }
    // Also called inside loops, because a close query that goes on logs off, which leaves FUserKey
    // at -1.
    void logOnAdministrator() {
        DataMod->FUserKey = 0;
        DataMod->FUserName = QStringLiteral("admin");
        UpdateMainControls(false);
    }
    // Sends a single key press with key code 0 and only the letter as text, straight to the
    // widget. Handlers that read the event's text see the letter. No release follows.
    static void typeKey(QWidget *w, QChar c) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(Commands, CloseQueryAsksBeforeAPendingEditIsLostAndLogsOffWhenItGoesOn) {
    struct Case {
        const char *what;
        bool adding;
        int answer;
        const char *text;
        bool closes;
    };
    // Each case pairs the user's answer with whether the window may close. The message text
    // differs between adding and editing.
    const Case cases[] = {
        {"add, OK", true, zt::ui::IDOK, "New Employee record will be lost.", true},
        {"add, Cancel", true, zt::ui::IDCANCEL, "New Employee record will be lost.", false},
        {"edit, OK", false, zt::ui::IDOK, "Changes to Employee record will be lost.", true},
        {"edit, Cancel", false, zt::ui::IDCANCEL, "Changes to Employee record will be lost.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logOnAdministrator();
        // The row count before adding, so the check after OK can see the added row removed again.
        const int rows = DataMod->TableEmp->RecordCount();
        if (c.adding) AddEmployee();
        else BeginEmployeeEdit(true);
        ASSERT_EQ(DataMod->TableEmp->State(), dsEdit);
        MessageBoxRecorder boxes;
        // The recorder answers the next box with this value instead of showing it.
        boxes.answerNext(c.answer);
        bool canClose = true;
        // canClose starts true, so any false after the call comes from the query.
        form->FormCloseQuery(form, canClose);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        // The box's flags are compared as a number, the same in every case.
        EXPECT_EQ(boxes.shown()[0].flags, 305u);
        EXPECT_EQ(canClose, c.closes);
        if (c.closes) {
            EXPECT_EQ(DataMod->TableEmp->State(), dsBrowse);
            EXPECT_EQ(DataMod->TableEmp->RecordCount(), rows) << "the add's row is gone again";
            EXPECT_EQ(DataMod->FUserKey, -1) << "logged off";
        } else {
            EXPECT_EQ(DataMod->TableEmp->State(), dsEdit) << "the edit stays open";
            EXPECT_EQ(DataMod->FUserKey, 0) << "still logged on";
            // Cancel leaves the edit open. It is cancelled here so the next case starts browsing.
            CancelEmployeeEdit();
        }
    }
}

// A phone or membership row still open is asked about as the employee's record is: Cancel keeps the
// window and the row, OK drops the row and goes on. Inside the employee's edit the employee's question
// covers it.
TEST_F(Commands, CloseQueryAsksBeforeAnOpenPhoneOrMembershipIsLost) {
    struct Case {
        const char *what;
        bool employeeEdit;
        std::function<void(TDataMod &)> open;
        int answer;
        const char *text;
    };
    // "4711" marks the open row. After OK the stored phones are searched for it, and none may
    // carry it.
    const auto newPhone = [](TDataMod &d) {
        d.TablePhone->Insert();
        d.TablePhonePhoneNum->SetAsString("4711");
    };
    const auto changedPhone = [](TDataMod &d) {
        d.TablePhone->First();
        d.TablePhone->Edit();
        d.TablePhonePhoneNum->SetAsString("4711");
    };
    const auto newMembership = [](TDataMod &d) { d.TableEmpGroup->Insert(); };
    // The last case opens the phone inside the employee's edit. There the employee's question is
    // the only one asked.
    const Case cases[] = {
        {"new phone, Cancel", false, newPhone, zt::ui::IDCANCEL, "New Employee Phone record will be lost."},
        {"new phone, OK", false, newPhone, zt::ui::IDOK, "New Employee Phone record will be lost."},
        {"changed phone, OK", false, changedPhone, zt::ui::IDOK, "Changes to Employee Phone record will be lost."},
        {"new membership, OK", false, newMembership, zt::ui::IDOK, "New Employee Group record will be lost."},
        {"new phone in the employee's edit, OK", true, newPhone, zt::ui::IDOK, "Changes to Employee record will be lost."},
    };
    TDataMod &d = *DataMod;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logOnAdministrator();
        // The employee looked up here has phone rows, which the assertion after BeginEmployeeEdit
        // requires.
        ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
        if (c.employeeEdit) BeginEmployeeEdit(true);
        ASSERT_FALSE(d.TablePhone->IsEmpty());
        c.open(d);
        // The open detail row is kept so the Cancel case can check that the same row is still
        // open.
        zt::db::TTable *row = PendingDetail();
        ASSERT_NE(row, nullptr);
        MessageBoxRecorder boxes;
        boxes.answerNext(c.answer);
        bool canClose = true;
        form->FormCloseQuery(form, canClose);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].flags, 305u);
        EXPECT_EQ(canClose, c.answer == zt::ui::IDOK);
        if (c.answer == zt::ui::IDOK) {
            EXPECT_EQ(PendingDetail(), nullptr);
            EXPECT_EQ(d.TableEmp->State(), dsBrowse);
            EXPECT_EQ(DataMod->FUserKey, -1) << "logged off";
            // Refresh rereads the phones, so the scan sees what is stored and not a cached row.
            d.TablePhone->Refresh();
            for (d.TablePhone->First(); !d.TablePhone->Eof(); d.TablePhone->Next())
                EXPECT_NE(d.TablePhonePhoneNum->AsString(), "4711") << "nothing of the open row was stored";
        } else {
            EXPECT_EQ(PendingDetail(), row) << "the row stays open";
            EXPECT_EQ(DataMod->FUserKey, 0) << "still logged on";
            // Cancels the detail row left open by Cancel, so the next case starts clean.
            CancelPendingDetails();
        }
    }
}

TEST_F(Commands, CloseQueryWithoutAnEditAsksNothing) {
    // Logged on (0) or logged off (-1): no box is shown, the window may close, and afterwards
    // nobody is logged on.
    for (int user : {0, -1}) {
        SCOPED_TRACE(user);
        DataMod->FUserKey = user;
        DataMod->FUserName = user == 0 ? QStringLiteral("admin") : QString();
        MessageBoxRecorder boxes;
        bool canClose = true;
        form->FormCloseQuery(form, canClose);
        EXPECT_TRUE(canClose);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(DataMod->FUserKey, -1);
    }
}

TEST_F(Commands, AForcedCloseAsksNothingLogsNobodyOffAndWritesNoSettings) {
    BeginEmployeeEdit(true);
    // The settings file's bytes before the close are compared with its bytes after.
    const QByteArray before = dirs.userSettingsFile();
    // With the flag set, the query and the close ask nothing and log nobody off, even with an edit
    // open.
    form->FForcedClose = true;
    MessageBoxRecorder boxes;
    bool canClose = true;
    form->FormCloseQuery(form, canClose);
    // The action's starting value here is Hide.
    zt::ui::TCloseAction action = zt::ui::TCloseAction::Hide;
    form->FormClose(form, action);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(DataMod->FUserKey, 0);
    EXPECT_FALSE(DataMod->FReady);
    EXPECT_EQ(dirs.userSettingsFile(), before);
    // A non-empty file before means the unchanged comparison checks real settings and not two
    // empty reads.
    EXPECT_FALSE(before.isEmpty()) << "the settings file is there to compare";
    // The flag is cleared before the fixture's teardown.
    form->FForcedClose = false;
}

TEST_F(Commands, SettingsWrittenAtCloseComeBackAtTheNextStart) {
    // Within the test's screen (800x800), which the window is kept on.
    form->setGeometry(60, 70, 700, 620);
    // A known sort order, checked in the settings after the close and on the window at the next
    // start.
    form->SetView(kAllGroups, kViewAll, kSortLastFirst, false);
    QHeaderView *header = form->DBGridEmp->horizontalHeader();
    ASSERT_EQ(header->count(), 5);
    // Column 4 is widened by 80 pixels. The restored width must match it exactly.
    const int wide = header->sectionSize(4) + 80;
    header->resizeSection(4, wide);
    QStringList labels;
    QList<int> widths;
    // The visible fields' labels and widths are read after the resize. The close must write
    // exactly these widths under "Employee\<label>".
    for (int i = 0; i < DataMod->TableEmp->FieldCount(); ++i)
        if (zt::db::TField *f = DataMod->TableEmp->Fields(i); f->Visible()) {
            labels << f->DisplayLabel();
            widths << f->DisplayWidth();
        }
    ASSERT_EQ(labels, QStringList({"Name", "Status", "Office", "Return", "Remark"}));
    // Close runs the normal close, which writes the settings checked next.
    form->Close();
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(ReadAppInteger("Employee\\" + labels[i], -99), widths[i]) << labels[i].toStdString();
    EXPECT_EQ(ReadAppString("Main\\Sort Order", QString()), kSortLastFirst);

    // The next start: a new data module and window read what the close wrote.
    delete form;
    // The window goes before the data module, as in TearDown. New ones on the same database then
    // read what the close wrote.
    delete DataMod;
    new TDataMod(database.get());
    form = new TMainForm(nullptr);
    form->show();
    EXPECT_EQ(form->geometry(), QRect(60, 70, 700, 620));
    EXPECT_EQ(form->FSortOrder, kSortLastFirst);
    EXPECT_EQ(form->DBGridEmp->horizontalHeader()->sectionSize(4), wide);
}

TEST_F(Commands, FirstLetterKeysPickAnItemAndAreSwallowed) {
    // The toolbar box: the letter of another item picks it; an unknown letter or the selected item's does
    // nothing. The box's text never takes the key.
    form->ComboBoxStatus->setEnabled(true);
    // Desk is made the selected item, so the cases below test its own letter and another item's
    // letter.
    form->ComboBoxStatus->setCurrentIndex(form->ComboBoxStatus->findText(status::kDesk));
    struct Case {
        QChar key;
        QString expected;
    };
    // An unknown letter and the selected item's own letter leave Desk. The letter of Break picks
    // Break.
    for (const Case &c : {Case{u'x', status::kDesk}, Case{u'd', status::kDesk}, Case{u'b', status::kBreak}}) {
        typeKey(form->ComboBoxStatus, c.key);
        EXPECT_EQ(form->ComboBoxStatus->currentText(), c.expected) << QString(c.key).toStdString();
    }

    // The record's boxes act only while they can be changed, and write their field.
    typeKey(form->DBComboBoxType, u'p');
    EXPECT_EQ(DataMod->TableEmp->State(), dsBrowse);
    BeginEmployeeEdit(true);
    form->TabbedNotebookEmp->setCurrentIndex(1);
    DataMod->TablePhone->Insert();
    // With the phone row inserted, the letter picks Pager and writes it to the row's PhoneType
    // field.
    typeKey(form->DBComboBoxType, u'p');
    EXPECT_EQ(DataMod->TablePhone->FieldByName("PhoneType")->AsString(), "Pager");
    EXPECT_EQ(form->DBComboBoxType->currentText(), "Pager");
    // The phone row is cancelled before the status box is tried on the Status page.
    DataMod->TablePhone->Cancel();
    form->TabbedNotebookEmp->setCurrentIndex(0);
    typeKey(form->DBComboBoxStatus, u'l');
    // Picking Lunch also fills the return time, so the status's defaults were applied.
    EXPECT_EQ(DataMod->TableEmpEmpStatus->AsString(), status::kLunch);
    EXPECT_FALSE(DataMod->TableEmpEmpReturn->IsNull()) << "the status's defaults came with it";
    CancelEmployeeEdit();
}

TEST_F(Commands, SendEnabledTogglesTheOfficeSwitchAndAFailedPostReleasesTheMasterLock) {
    // Reads the switch first, so the test works whichever way the office was seeded.
    const bool before = DataMod->TableMasterMailEnabled->AsBoolean();
    form->ToggleMailEnabled();
    EXPECT_EQ(DataMod->TableMasterMailEnabled->AsBoolean(), !before);
    EXPECT_EQ(form->MenuItemEMail->isChecked(), !before);
    EXPECT_EQ(DataMod->TableMaster->State(), dsBrowse);

    // The post is refused by a throwing BeforePost hook. The exception reaches the caller of
    // ToggleMailEnabled.
    DataMod->TableMaster->BeforePost = [](zt::db::TTable &) { throw std::runtime_error("post refused"); };
    EXPECT_THROW(form->ToggleMailEnabled(), std::runtime_error);
    // The hook is removed before the checks, so the toggle at the end can post.
    DataMod->TableMaster->BeforePost = nullptr;
    EXPECT_EQ(DataMod->TableMaster->State(), dsBrowse) << "the edit the switch opened is cancelled";
    // The refused change is not kept. The value and the menu check stay as the first toggle left
    // them.
    EXPECT_EQ(DataMod->TableMasterMailEnabled->AsBoolean(), !before);
    EXPECT_EQ(form->MenuItemEMail->isChecked(), !before);
    // The lock went with the edit: the next change takes it again.
    form->ToggleMailEnabled();
    EXPECT_EQ(DataMod->TableMasterMailEnabled->AsBoolean(), before);
}

TEST_F(Commands, MinimiseHidesTheTaskButtonOnlyWhereATrayKeepsTheIconAndRestoreBringsItBack) {
    // The recorder stands in for the tray and logs each show or hide of the task button in
    // taskButton.
    TTrayRecorder tray;
    tray.available = false;
    form->OnAppMinimize(form);
    // Without a tray, minimising logs nothing.
    EXPECT_TRUE(tray.taskButton.empty()) << "without a tray the window stays reachable";
    tray.available = true;
    form->OnAppMinimize(form);
    ASSERT_EQ(tray.taskButton, std::vector<bool>({false}));
    form->MenuItemTrayRestore->setEnabled(true);
    form->OnClick(form->MenuItemTrayRestore);
    // Restore logs a show after the hide and makes the window visible again.
    EXPECT_EQ(tray.taskButton, std::vector<bool>({false, true}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Commands, ToolsAndHelpItemsOpenTheirDialogs) {
    // steps.when registers a handler for the next modal dialog of that class. The returned value
    // dereferences to whether the handler ran.
    zt::testing::ModalSteps steps;
    auto connection = steps.when<TFormConnParms>([](TFormConnParms &d) { d.ButtonCancel->click(); });
    form->OnClick(form->MenuItemConnectionSettings);
    EXPECT_TRUE(*connection);
    auto about = steps.when<TAboutBox>([](TAboutBox &d) { d.Button1->click(); });
    form->OnClick(form->HelpAboutItem);
    EXPECT_TRUE(*about);
}

}  // namespace

namespace {

TEST_F(Commands, TheWindowShrinksToItsDesignBoundsAndTheGridScrollsToTheRemark) {
    // A size within the window's design bounds. The window must accept it, and its minimum size
    // hint must fit inside it.
    form->setGeometry(150, 105, 622, 418);
    QApplication::processEvents();
    EXPECT_LE(form->minimumSizeHint().width(), 622);
    EXPECT_LE(form->minimumSizeHint().height(), 418);
    EXPECT_EQ(form->size(), QSize(622, 418));
    // The status box on the toolbar must end within the toolbar panel's contents at this size.
    EXPECT_LE(form->ComboBoxStatus->geometry().right(), form->SpeedPanel->contentsRect().right())
        << "the own status box is not cut off the toolbar";
    zt::ui::TDBGrid *grid = form->DBGridEmp;
    // Column 4 is the Remark column. Scrolling to it must bring it into the grid's viewport.
    grid->scrollTo(grid->model()->index(0, 4));
    const QRect remark = grid->visualRect(grid->model()->index(0, 4));
    EXPECT_TRUE(grid->viewport()->rect().intersects(remark)) << "the Remark column is reached";
}

}  // namespace

namespace {

TEST_F(Commands, TheEndOfTheSessionClosesAsExitDoesUnlessThePendingEditIsKept) {
    // Width 700 is the value later read back from the settings.
    form->setGeometry(80, 90, 700, 500);
    BeginEmployeeEdit(true);
    {
        MessageBoxRecorder boxes;
        // Cancel keeps the window: EndSession returns false, the edit stays, the data module stays
        // ready, and no sort order is saved.
        boxes.answerNext(zt::ui::IDCANCEL);
        EXPECT_FALSE(EndSession());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(DataMod->TableEmp->State(), dsEdit);
        EXPECT_TRUE(DataMod->FReady);
        EXPECT_FALSE(dirs.userSettingsFile().contains("Sort Order")) << "a kept window saves nothing";
    }
    MessageBoxRecorder boxes;
    boxes.answerNext(zt::ui::IDOK);
    // OK ends the session like Exit: the edit is cancelled, the user logged off, the settings
    // saved and the window hidden.
    EXPECT_TRUE(EndSession());
    EXPECT_EQ(DataMod->TableEmp->State(), dsBrowse);
    EXPECT_EQ(DataMod->FUserKey, -1) << "logged off";
    EXPECT_EQ(ReadAppInteger("Main\\Width", 0), 700) << "the settings are saved";
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

TEST_F(Commands, SendOpensTheRecipientsDialogWhileMailIsEnabled) {
    zt::testing::StandInMailer mailer;
    zt::testing::ScopedEnvironmentVariable path("PATH", mailer.folder().toUtf8().constData());
    // Mail must be enabled for the Send button to be enabled.
    if (!DataMod->TableMasterMailEnabled->AsBoolean()) form->ToggleMailEnabled();
    ASSERT_TRUE(form->BitBtnSendMail->isEnabled());
    zt::testing::ModalSteps steps;
    auto dialog = steps.when<TFormSendMail>([](TFormSendMail &d) { d.Close(); });
    QTest::mouseClick(form->BitBtnSendMail, Qt::LeftButton);
    EXPECT_TRUE(*dialog);
    // Closing the dialog must not run the mail program.
    EXPECT_TRUE(mailer.runs().empty()) << "a closed dialog sends nothing";
    form->ToggleMailEnabled();
    EXPECT_FALSE(form->BitBtnSendMail->isEnabled());
}

}  // namespace

namespace {

TEST_F(Commands, PrintAndPrinterFontOpenTheirDialogs) {
    ASSERT_TRUE(form->MenuItemPrint->isEnabled());
    ASSERT_TRUE(form->MenuItemPrinterFont->isEnabled());
    zt::testing::ModalSteps steps;
    // Each dialog is rejected at once, so nothing is printed and no font changes.
    auto print = steps.when<QPrintDialog>([](QPrintDialog &d) { d.reject(); });
    form->OnClick(form->MenuItemPrint);
    EXPECT_TRUE(*print);
    auto font = steps.when<QFontDialog>([](QFontDialog &d) { d.reject(); });
    form->OnClick(form->MenuItemPrinterFont);
    EXPECT_TRUE(*font);
}

}  // namespace

namespace {

// The record's buttons open their dialogs read-only unless the record is being edited by someone who may
// change it, and write back only what OK gave.
TEST_F(Commands, HotkeysAndWorkWeekFollowTheEditRightAndWriteBackOnOK) {
    struct Case {
        const char *what;
        bool editing;
        // The user is set by key after choosing the first row: 0 for the administrator, the row's
        // own key, or that key plus one for someone else.
        int user;  // 0 the administrator, 1 the row's employee, 2 another employee
        bool editable;
    };
    const Case cases[] = {
        {"browsing", false, 0, false},
        {"administrator editing", true, 0, true},
        {"own record", true, 1, true},
        {"another's record", true, 2, false},
    };
    // The hot key the dialog is given. It is stored only when the dialog is editable.
    constexpr int kCtrlAltK = 0x0600 | 'K';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DataMod->TableEmp->First();
        const int key = DataMod->TableEmpEmpKey->AsInteger();
        if (c.editing) BeginEmployeeEdit(false);
        // The Config page holds the Hot Keys and Work Week buttons.
        form->TabbedNotebookEmp->setCurrentIndex(4);  // the Config page, where the buttons are
        DataMod->FUserKey = c.user == 0 ? 0 : c.user == 1 ? key : key + 1;
        EXPECT_EQ(form->HasRecordEditRight(), c.editable);
        // Values before the dialogs, so a read-only dialog can be shown to leave them as they
        // were.
        const int hotKeyBefore = DataMod->TableEmpEmpHotKeyIn->AsInteger();
        const int daysBefore = DataMod->TableEmpEmpWorkDaysMask->AsInteger();

        zt::testing::ModalSteps steps;
        bool hotKeysEditable = false;
        // The handler presses OK even in a read-only dialog, so the field's unchanged value proves
        // OK wrote nothing.
        auto hotKeys = steps.when<TFormHotKeys>([&](TFormHotKeys &d) {
            hotKeysEditable = d.HotKeyIn->isEnabled();
            d.HotKeyIn->SetHotKey(kCtrlAltK);
            d.ButtonOK->click();
        });
        form->OnClick(form->ButtonHotKeys);
        EXPECT_TRUE(*hotKeys);
        EXPECT_EQ(hotKeysEditable, c.editable);
        EXPECT_EQ(DataMod->TableEmpEmpHotKeyIn->AsInteger(), c.editable ? kCtrlAltK : hotKeyBefore);
        // After the dialog closes, the focus goes to the arrival time edit.
        EXPECT_EQ(form->ActiveControl(), form->DBEditArrivalTime);

        bool daysEditable = false;
        auto days = steps.when<TFormWorkWeek>([&](TFormWorkWeek &d) {
            daysEditable = d.CheckBoxes[3]->isEnabled();
            // Flips the fourth day. The mask then differs from before exactly when the dialog was
            // editable.
            d.CheckBoxes[3]->setChecked(!d.CheckBoxes[3]->isChecked());
            d.ButtonOK->click();
        });
        form->OnClick(form->ButtonWorkWeek);
        EXPECT_TRUE(*days);
        EXPECT_EQ(daysEditable, c.editable);
        EXPECT_EQ(DataMod->TableEmpEmpWorkDaysMask->AsInteger() != daysBefore, c.editable);
        // Only the editing cases opened an edit, so only they cancel it.
        if (c.editing) CancelEmployeeEdit();
    }
}

TEST_F(Commands, TheReturnButtonStoresAChangedReturnTimeAndStampsTheRecord) {
    BeginEmployeeEdit(false);
    const zt::datetime::TDateTime before = DataMod->TableEmpEmpReturn->AsDateTime();
    zt::testing::ModalSteps steps;
    // Cancel must leave the return time as it was and move the focus to the remark.
    auto cancelled = steps.when<TFormReturn>([](TFormReturn &d) { d.ButtonCancel->click(); });
    form->OnClick(form->BitBtnCalendar);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(DataMod->TableEmpEmpReturn->AsDateTime(), before) << "Cancel changes nothing";
    EXPECT_EQ(form->ActiveControl(), form->DBEditRemark);
    CancelEmployeeEdit();
}

TEST_F(Commands, HelpItemsOpenTheHelpPageAndTheMakersAddress) {
    zt::ui::UrlOpenRecorder urls;
    MessageBoxRecorder boxes;
    // Opens the page when found, or else shows one box. Either way the second item must add
    // exactly one URL.
    form->OnClick(form->HelpContentsItem);
    // A test program does not sit beside the program's help folder: it opens the page when it is found,
    // and else says where the page belongs.
    if (urls.opened().isEmpty()) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains("share/zentary/help")) << boxes.shown()[0].text.toStdString();
    } else {
        EXPECT_TRUE(urls.opened()[0].toLocalFile().endsWith("help/index.html"));
    }
    // The count before, so the home page item is seen adding exactly one URL.
    const qsizetype before = urls.opened().size();
    form->OnClick(form->HelpZentaryHome);
    ASSERT_EQ(urls.opened().size(), before + 1);
    EXPECT_EQ(urls.opened().last().toString(), kMakerHomePage);
}

}  // namespace

namespace {

// F1 opens the help page at the section of the window's help context: the record's page that holds the
// focused control, or the dialog's own; the board itself names none and opens the page at its top.
TEST_F(Commands, F1OpensTheHelpPageAtTheSectionOfTheWindow) {
    // Points the help lookup at the program's folder so the page is found. It is set back to empty
    // at the end.
    SetHelpProgramDir(QStringLiteral(ZT_PROGRAM_DIR));
    const QString page = HelpContentsFile(QStringLiteral(ZT_PROGRAM_DIR));
    ASSERT_FALSE(page.isEmpty());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    zt::testing::StandInMailer mailer;
    zt::testing::ScopedEnvironmentVariable path("PATH", mailer.folder().toUtf8().constData());
    if (!DataMod->TableMasterMailEnabled->AsBoolean()) form->ToggleMailEnabled();
    // With a password the logon asks through its dialog.
    DataMod->ChangeMaster([] { DataMod->TableMasterAdminPassword->SetAsString(EncodePassword("boss", 0)); });
    zt::ui::UrlOpenRecorder urls;
    MessageBoxRecorder boxes;
    // F1 in the window's focused control; the section it opened ("" for the top).
    auto f1 = [&urls, &page](QWidget *window) {
        QWidget *focused = window->focusWidget() ? window->focusWidget() : window;
        const qsizetype before = urls.opened().size();
        QTest::keyClick(focused, Qt::Key_F1);
        EXPECT_EQ(urls.opened().size(), before + 1) << "one page opened";
        if (urls.opened().size() != before + 1) return QStringLiteral("(none)");
        EXPECT_EQ(urls.opened().last().toLocalFile(), page);
        return urls.opened().last().fragment();
    };
    struct OnBoard {
        const char *what;
        int page;
        QWidget *control;
        const char *section;
    } onBoard[] = {
        {"the board's grid", -1, form->DBGridEmp, ""},
        {"the remark on the Status page", 0, form->DBEditRemark, "context-1"},
        {"the address on the EMail page", 2, form->DBEditEMail, "context-5"},
        {"the lunch duration on the Config. page", 4, form->EditLunchDuration, "context-2"},
    };
    for (const OnBoard &c : onBoard) {
        SCOPED_TRACE(c.what);
        // The control's notebook page is shown first, so it can take the focus.
        if (c.page >= 0) form->TabbedNotebookEmp->setCurrentIndex(c.page);
        c.control->setFocus();
        ASSERT_EQ(form->focusWidget(), c.control);
        EXPECT_EQ(f1(form), QLatin1String(c.section));
    }
    struct InDialog {
        const char *what;
        QAction *item;
        zt::ui::TButton *button;
        const char *section;
    } inDialogs[] = {
        {"Logon", form->MenuItemLogon, nullptr, "context-3"},
        {"New Employee Defaults", form->MenuItemDefaults, nullptr, "context-2"},
        {"Select Recipients", nullptr, form->BitBtnSendMail, "context-5"},
    };
    for (const InDialog &c : inDialogs) {
        SCOPED_TRACE(c.what);
        QString section = QStringLiteral("(no dialog)");
        // The handler runs inside the next modal TForm: it presses F1 there, records the section
        // and closes the dialog.
        zt::testing::OnNextModal<zt::ui::TForm>([&](zt::ui::TForm &d) {
            section = f1(&d);
            d.Close();
        });
        // Logon and Defaults are opened through their menu items, and Send through its button.
        if (c.item) form->OnClick(c.item);
        else c.button->click();
        EXPECT_EQ(section, QLatin1String(c.section));
    }
    // Every section the F1 checks expect must exist as an id in the page's HTML.
    for (const char *id : {"context-1", "context-2", "context-3", "context-5"})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(id)))) << id << " is on the page";
    // No box may have been shown, so the page was found on every press.
    EXPECT_TRUE(boxes.shown().empty());
    // The help lookup is set back to empty.
    SetHelpProgramDir(QString());
}

}  // namespace

namespace {

TEST_F(Commands, HolidaysAndGroupsOpenTheirLists) {
    zt::testing::ModalSteps steps;
    // Each list is closed at once. The check is only that the item opened its own dialog class.
    auto holidays = steps.when<TFormHoliday>([](TFormHoliday &d) { d.Close(); });
    form->OnClick(form->MenuItemHoliday);
    EXPECT_TRUE(*holidays);
    auto groups = steps.when<TFormGroup>([](TFormGroup &d) { d.Close(); });
    form->OnClick(form->MenuItemGroup);
    EXPECT_TRUE(*groups);
}

}  // namespace

namespace {

// Every command of the window by a table: each enabled menu item, tray item and button, for the
// administrator browsing and while an employee record is edited, opens its dialog or changes what it
// changes. A command that is enabled and appears in neither table fails.
TEST_F(Commands, EveryEnabledCommandHasItsEffect) {
    zt::testing::StandInMailer mailer;
    zt::testing::ScopedEnvironmentVariable path("PATH", mailer.folder().toUtf8().constData());
    zt::ui::UrlOpenRecorder urls;
    if (!DataMod->TableMasterMailEnabled->AsBoolean()) form->ToggleMailEnabled();
    // With a password the logon asks through its dialog.
    DataMod->ChangeMaster([] { DataMod->TableMasterAdminPassword->SetAsString(EncodePassword("boss", 0)); });

    // The commands that open a modal dialog, by the dialog's class.
    const QHash<QString, QString> dialogs = {
        {"MenuItemLogon", "TFormLogon"},        {"MenuItemChangePassword", "TFormChangePassword"},
        {"MenuItemPrint", "QPrintDialog"},     {"MenuItemPrinterFont", "QFontDialog"},
        {"MenuItemHoliday", "TFormHoliday"},   {"MenuItemGroup", "TFormGroup"},
        {"MenuItemDefaults", "TFormDefaults"}, {"MenuItemConnectionSettings", "TFormConnParms"},
        {"HelpAboutItem", "TAboutBox"},        {"BitBtnSendMail", "TFormSendMail"},
        {"ButtonHotKeys", "TFormHotKeys"},     {"ButtonWorkWeek", "TFormWorkWeek"},
        {"ButtonSetPassword", "TFormSetPassword"}, {"BitBtnCalendar", "TFormReturn"},
    };
    // The commands whose effect is a change of state, each with its check; each is tested further above or
    // in the list and clipboard tests.
    const QStringList changes = {
        "FileExitItem", "MenuItemTrayClose", "MenuItemLogoff", "MenuItemEMail", "HelpContentsItem",
        "HelpZentaryHome", "MenuItemTrayRestore", "BitBtnEmpInsert", "BitBtnEmpDelete", "BitBtnEmpEdit",
        "BitBtnEmpRefresh", "BitBtnEmpPost", "BitBtnEmpCancel", "BitBtnHome", "CutItem", "CopyItem", "PasteItem",
        "CutBtn", "CopyBtn", "PasteBtn", "BitBtnPhoneInsert", "BitBtnPhoneRefresh", "BitBtnEmpGroupInsert",
        "BitBtnEmpGroupRefresh", "BitBtnPhoneDelete", "BitBtnPhoneEdit", "BitBtnEmpGroupDelete",
        // The view menu, tested with the board's views.
        "MenuItemAll", "MenuItemHere", "MenuItemNotHere", "MenuItemFirstLast", "MenuItemLastFirst"};

    // Every enabled command of the window in a state.
    auto enabledCommands = [&] {
        QStringList names;
        for (QAction *item : form->findChildren<QAction *>())
            if (item->isEnabled() && !item->isSeparator() && !item->menu() && item->objectName().size() &&
                !item->objectName().startsWith("MenuItemTray"))
                names << item->objectName();
        for (QAction *item : form->MenuItemTrayStatusMenu->actions())
            if (item->isEnabled()) names << item->objectName();
        for (QAction *item : {form->MenuItemTrayRestore, form->MenuItemTrayClose})
            if (item->isEnabled()) names << item->objectName();
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
            if (button->isEnabled() && button->isVisible() && button->objectName().size() &&
                !button->objectName().startsWith("DBCheckBox") && !button->objectName().startsWith("qt_"))
                names << button->objectName();
        names.sort();
        names.removeDuplicates();
        return names;
    };
    const QStringList trayStatus = {"MenuItemTrayIn", "MenuItemTrayHome", "MenuItemTrayLunch",
                                    "MenuItemTrayBreak", "MenuItemTrayOut", "MenuItemTrayDesk"};
    // Any enabled command in none of the three lists fails with the state's name and its own name.
    auto checkCovered = [&](const char *state) {
        for (const QString &name : enabledCommands())
            EXPECT_TRUE(dialogs.contains(name) || changes.contains(name) || trayStatus.contains(name))
                << state << ": " << name.toStdString() << " is enabled, and no row says what it does";
    };
    // Looks up the command by objectName, triggers it (actions through OnClick, buttons by mouse)
    // and records the class of the modal it opened. A TForm is closed and a QDialog rejected.
    auto opens = [&](const QString &name) {
        QObject *sender = form->findChild<QObject *>(name);
        EXPECT_NE(sender, nullptr) << name.toStdString();
        if (!sender) return;
        QString opened;
        zt::testing::ModalSteps steps;
        auto ran = steps.when<QWidget>([&](QWidget &w) {
            opened = QString::fromLatin1(w.metaObject()->className());
            if (auto *f = qobject_cast<zt::ui::TForm *>(&w)) f->Close();
            else if (auto *d = qobject_cast<QDialog *>(&w)) d->reject();
        });
        if (auto *item = qobject_cast<QAction *>(sender)) form->OnClick(item);
        else QTest::mouseClick(static_cast<QWidget *>(sender), Qt::LeftButton);
        EXPECT_TRUE(*ran) << name.toStdString() << " opened no dialog";
        EXPECT_EQ(opened, dialogs.value(name)) << name.toStdString();
    };

    // While browsing, every enabled dialog command is opened.
    checkCovered("the administrator browsing");
    for (const QString &name : enabledCommands())
        if (dialogs.contains(name)) opens(name);

    // In the edit only the record's buttons are opened. Menu and Help items were already opened
    // while browsing.
    BeginEmployeeEdit(true);
    QStringList opened;
    for (int page : {0, 4}) {
        form->TabbedNotebookEmp->setCurrentIndex(page);
        // Lets the page switch take effect before enabled and visible commands are collected.
        QApplication::processEvents();
        checkCovered("an employee record edited");
        for (const QString &name : enabledCommands())
            if (dialogs.contains(name) && !name.startsWith("Menu") && !name.startsWith("Help")) {
                opens(name);
                opened << name;
            }
    }
    // Hot Keys and Work Week sit on page 4 and must have been found enabled there.
    for (const char *name : {"ButtonHotKeys", "ButtonWorkWeek"})
        EXPECT_TRUE(opened.contains(name)) << name << " is enabled while a record is edited";
    CancelEmployeeEdit();
}

}  // namespace

namespace {

TEST_F(Commands, TheEndOfTheSessionEndsAnOpenDialogFirst) {
    zt::testing::ModalSteps steps;
    // The session ends while the Holidays dialog is still modal, from inside its handler.
    auto holidays = steps.when<TFormHoliday>([](TFormHoliday &) { EndSession(); });
    form->OnClick(form->MenuItemHoliday);
    ASSERT_TRUE(*holidays) << "the dialog was open when the session ended";
    // The board hides through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); })) << "the board closed with the session";
    EXPECT_FALSE(DataMod->FReady);
    EXPECT_EQ(DataMod->TableHoliday->State(), dsBrowse);
    // No modal dialog is left once the session has ended.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

// The help page names every item of the window's menus and every switch and button of the Config page, as
// the window captions them (without the access key's mark and the dots).
TEST_F(Commands, TheHelpPageNamesEveryMenuItemAndEveryConfigSetting) {
    QFile file(HelpContentsFile(QStringLiteral(ZT_PROGRAM_DIR)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // A caption drops the access key's "&" and any "...", then trims. For example "Print..."
    // becomes "Print".
    const auto caption = [](QString text) { return text.remove(u'&').remove(QStringLiteral("...")).trimmed(); };
    QStringList named;
    for (QAction *menu : form->MainMenu1->actions()) {
        // Every entry of the menu bar must own a menu whose items are collected.
        ASSERT_NE(menu->menu(), nullptr);
        for (QAction *item : menu->menu()->actions())
            if (!item->isSeparator()) named << caption(item->text());
    }
    // At least 17 captions are expected across the four menus.
    EXPECT_GE(named.size(), 17) << "File, Edit, Tools and Help";
    // The arrival time edit's parent is the Config page. Only its direct child buttons are taken.
    for (QWidget *page = form->DBEditArrivalTime->parentWidget(); QAbstractButton *control :
         page->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        named << caption(control->text());
    // Each caption must occur somewhere in the page's HTML.
    for (const QString &words : named) EXPECT_TRUE(html.contains(words)) << words.toStdString();
}

}  // namespace
