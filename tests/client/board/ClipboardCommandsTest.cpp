// Cut, Copy and Paste on the real board window, on both database backends: the six controls follow the
// focused control, the clipboard and the open windows, and Cut and Paste reach the record's fields.
#include "board/ControlRules.h"
#include "board/MainForm.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "DatabaseTestBackends.h"
#include "datetime/DateTime.h"
#include "db/Table.h"
#include "SeedOffice.h"
#include "TestEnvironment.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using namespace zt::datetime;

namespace {

// Enabled state of Cut, Copy and Paste as one value. The defaulted == lets one EXPECT_EQ compare
// all three flags, and a failure names the flag that differs.
struct Six {
    bool cut, copy, paste;
    bool operator==(const Six &) const = default;
};
// gtest finds this PrintTo by argument-dependent lookup in the same namespace as Six, so a failed
// comparison prints the three flags rather than raw bytes.
void PrintTo(const Six &s, std::ostream *os) { *os << "{cut " << s.cut << ", copy " << s.copy << ", paste " << s.paste << "}"; }

// Fixture parameterised by database backend. TYPED_TEST_SUITE below runs every test of it once for
// each type in BothBackends.
template <typename BackendT>
class ClipboardCommands : public zt::testing::BackendTest<BackendT> {
protected:
    // The order matters. The clock is fixed before seeding so Today() and the seeded times are the
    // same on every run. The tables exist and the default database is set before the data module
    // is built. The module created with new is reached afterwards through DataMod, which TearDown
    // deletes.
    void SetUp() override {
        zt::testing::BackendTest<BackendT>::SetUp();
        // After a fatal failure in the base SetUp there is no database to build on, so nothing
        // more is set up. TearDown then finds DataMod empty.
        if (this->HasFatalFailure()) return;
        // Fixed clock, so Today() below and any time stamps the board writes stay the same from
        // run to run.
        setClockForTesting(EncodeDate(2026, 12, 15) + EncodeTime(10, 0));
        database = this->connect();
        CreateClientTables(*database);
        zt::db::TDatabase::SetDefault(database.get());
        SeedOffice(*database, ThreeGroups(), TwentyEmployees(), Today() + EncodeTime(9, 0));
        new TDataMod(database.get());
        // The fixture owns the raw pointer and deletes it in TearDown. A test that replaces the
        // window must store the new one here.
        form = new TMainForm(nullptr);
        form->LogonAtFirstActivation = false;  // each test logs on itself
        form->show();
        // QWidget::setFocus only moves the application's focus while the widget's window is
        // active. The tests rely on setFocus taking effect at once.
        QApplication::setActiveWindow(form);
        form->OnAppActivate(nullptr);
        // The administrator may edit every field of the record.
        DataMod->FUserKey = 0;
        // With this user set, UpdateMainControls brings the window's controls to the
        // administrator's rights before any test reads them.
        DataMod->FUserName = QStringLiteral("admin");
        UpdateMainControls(false);
        // Each test starts with an empty clipboard. The first test's check that Paste is off
        // relies on this.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // DataMod is unset only when SetUp stopped early, and then nothing was built.
        if (!DataMod) return;
        // A test that failed midway may leave the employee table editing. The edit is cancelled
        // before the window and the module are deleted.
        if (DataMod->TableEmp->State() != zt::db::dsBrowse) DataMod->TableEmp->Cancel();
        // The window goes before the data module, and the default database is cleared before the
        // database itself is released. The clock goes back to the real one last.
        delete form;
        delete DataMod;
        zt::db::TDatabase::SetDefault(nullptr);
        database.reset();
        setClockForTesting(std::nullopt);
    }

    // What the menu shows; each toolbar button must agree with its item.
    Six six() const {
        EXPECT_EQ(form->CutBtn->isEnabled(), form->CutItem->isEnabled());
        EXPECT_EQ(form->CopyBtn->isEnabled(), form->CopyItem->isEnabled());
        EXPECT_EQ(form->PasteBtn->isEnabled(), form->PasteItem->isEnabled());
        return {form->CutItem->isEnabled(), form->CopyItem->isEnabled(), form->PasteItem->isEnabled()};
    }
    // Enters edit mode the way a user does, through the Edit button, and requires the employee
    // table to be in dsEdit afterwards.
    void editRecord() {
        ASSERT_TRUE(form->BitBtnEmpEdit->isEnabled());
        QTest::mouseClick(form->BitBtnEmpEdit, Qt::LeftButton);
        ASSERT_EQ(DataMod->TableEmp->State(), zt::db::dsEdit);
    }
    // In a QLineEdit, selecting everything first makes the typed text replace the old content. In
    // other controls the keys are inserted at the caret.
    static void typeInto(QWidget *control, const QString &text) {
        control->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(control)) edit->selectAll();
        QTest::keyClicks(control, text);
    }
    // The remark as the server holds it.
    QString storedRemark(int key) {
        zt::db::TTable emp(database.get());
        emp.SetTableName(kEmployeeTable);
        emp.AddField("EmpKey", zt::db::FieldType::Integer);
        emp.AddField("EmpRemark", zt::db::FieldType::String, 128);
        emp.Open();
        for (emp.First(); !emp.Eof(); emp.Next())
            if (emp.FieldByName("EmpKey")->AsInteger() == key) return emp.FieldByName("EmpRemark")->AsString();
        return QStringLiteral("(no such employee)");
    }

    // Fields live for one test each. The database is owned here, and boxes records every message
    // box the board tries to show.
    zt::testing::ScopedXdgDirs dirs;
    std::unique_ptr<zt::db::TDatabase> database;
    TMainForm *form = nullptr;
    zt::ui::MessageBoxRecorder boxes;
};
// BackendName gives each backend's instance of the tests its own readable name in the output.
TYPED_TEST_SUITE(ClipboardCommands, zt::testing::BothBackends, zt::testing::BackendName);

// Ctrl+X and Ctrl+V reach the commands, not the edit's own handling: the edit's paste would replace the
// selection, the command inserts before it.
TYPED_TEST(ClipboardCommands, CutAndPasteInTheRemarkOfARecordBeingEdited) {
    // The key is read before editing so the posted remark can be fetched from the server
    // afterwards.
    TMainForm *f = this->form;
    const int key = DataMod->TableEmpEmpKey->AsInteger();
    this->editRecord();
    zt::ui::TDBEdit *remark = f->DBEditRemark;
    this->typeInto(remark, "abc");
    // Selects the single "b" of "abc" (start 1, length 1).
    remark->setSelection(1, 1);
    // Copy and Cut follow the selection. Paste is off because SetUp left the clipboard empty.
    EXPECT_EQ(this->six(), (Six{true, true, false})) << "the clipboard holds no text yet";

    // Cutting the "b" leaves "ac" with the caret at 1, where the "b" was.
    QTest::keyClick(remark, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b");
    EXPECT_EQ(remark->text(), "ac");
    EXPECT_EQ(remark->cursorPosition(), 1);
    EXPECT_FALSE(remark->hasSelectedText());
    EXPECT_EQ(this->six(), (Six{false, false, true})) << "nothing selected now, text on the clipboard";

    // typeInto selects all, so the remark is "abc" again, and the "b" is selected once more.
    QGuiApplication::clipboard()->setText("XY");
    this->typeInto(remark, "abc");
    remark->setSelection(1, 1);
    // The command inserts before the selection: "a" + "XY" + "bc" gives "aXYbc" with the caret
    // after "XY" at 3. A QLineEdit's own paste would have given "aXYc".
    QTest::keyClick(remark, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(remark->text(), "aXYbc");
    EXPECT_EQ(remark->cursorPosition(), 3);
    EXPECT_FALSE(remark->hasSelectedText());

    // The toolbar buttons do the same, and the field gets the text.
    remark->setSelection(4, 1);
    QTest::mouseClick(f->CutBtn, Qt::LeftButton);
    EXPECT_EQ(remark->text(), "aXYb");
    remark->setCursorPosition(0);
    // With the caret at 0, the pasted "c" goes in front, giving "caXYb".
    QTest::mouseClick(f->PasteBtn, Qt::LeftButton);
    EXPECT_EQ(remark->text(), "caXYb");
    // Posting must store the changed remark and show no message box.
    QTest::mouseClick(f->BitBtnEmpPost, Qt::LeftButton);
    EXPECT_EQ(DataMod->TableEmp->State(), zt::db::dsBrowse);
    EXPECT_EQ(this->storedRemark(key), "caXYb");
    EXPECT_TRUE(this->boxes.shown().empty());
}

// The clipboard holds three lines with both kinds of line break. The one-line remark and the
// multi-line memo receive them differently.
TYPED_TEST(ClipboardCommands, APasteKeepsTheMemosLineBreaksAndTurnsTheRemarksIntoBlanks) {
    TMainForm *f = this->form;
    const int key = DataMod->TableEmpEmpKey->AsInteger();
    this->editRecord();
    QGuiApplication::clipboard()->setText("one\r\ntwo\nthree");
    this->typeInto(f->DBEditRemark, "<>");
    // Caret between "<" and ">". The pasted lines become "one two three", with each break, "\r\n"
    // included, turned into a single blank.
    f->DBEditRemark->setCursorPosition(1);
    f->PasteItem->trigger();
    EXPECT_EQ(f->DBEditRemark->text(), "<one two three>");
    // The edit's other paste key goes the same way.
    f->DBEditRemark->setSelection(0, 1);
    QTest::keyClick(f->DBEditRemark, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(f->DBEditRemark->text(), "one two three<one two three>");

    // Select-all and Delete empty the memo, so the paste below is the memo's whole text.
    f->DBMemo1->setFocus();
    f->DBMemo1->selectAll();
    QTest::keyClick(f->DBMemo1, Qt::Key_Delete);
    ASSERT_TRUE(f->PasteItem->isEnabled());
    f->PasteItem->trigger();
    // The memo keeps the breaks, with "\r\n" arriving as one "\n". The caret ends after the 13
    // characters: 3 + 1 + 3 + 1 + 5.
    EXPECT_EQ(f->DBMemo1->toPlainText(), "one\ntwo\nthree");
    EXPECT_EQ(f->DBMemo1->textCursor().position(), 13);
    f->DBMemo1->selectAll();
    EXPECT_EQ(this->six(), (Six{true, true, true}));
    // Read-only leaves only Copy on. The memo is made writable again before the post.
    f->DBMemo1->SetReadOnly(true);
    EXPECT_EQ(this->six(), (Six{false, true, false})) << "the memo made read-only";
    f->DBMemo1->SetReadOnly(false);
    QTest::mouseClick(f->BitBtnEmpPost, Qt::LeftButton);
    // The remark is checked on the server and the memo in DataMod's field after the post.
    EXPECT_EQ(this->storedRemark(key), "one two three<one two three>");
    EXPECT_EQ(DataMod->TableEmpEmpNotes->AsString(), "one\ntwo\nthree");
}

TYPED_TEST(ClipboardCommands, TheCommandsFollowTheFocusedControl) {
    TMainForm *f = this->form;
    // With text on the clipboard, Paste is on wherever the control itself allows it.
    QGuiApplication::clipboard()->setText("x");
    struct Case {
        const char *what;
        // Each case's control is reached through its own page. The page is set before the control
        // takes focus.
        int page;  // of the record's notebook; -1: none
        QWidget *control;
        std::function<void()> select;
        Six expected;
    } cases[] = {
        {"Go-to box with a selection", -1, f->EditGoTo, [f] { f->EditGoTo->setText("Ann"), f->EditGoTo->selectAll(); },
         {true, true, true}},
        {"Go-to box, caret only", -1, f->EditGoTo, [f] { f->EditGoTo->deselect(); }, {false, false, true}},
        {"the board's grid", -1, f->DBGridEmp, [] {}, {false, false, false}},
        {"read-only first name while browsing", -1, f->DBEditFirstName, [f] { f->DBEditFirstName->selectAll(); },
         {false, true, false}},
        {"status list", 0, f->DBComboBoxStatus, [] {}, {false, false, false}},
        {"group lookup box", 3, f->DBLookupComboBoxGroup, [] {}, {false, true, false}},
        {"read-only lunch duration", 4, f->EditLunchDuration, [f] { f->EditLunchDuration->selectAll(); },
         {false, true, false}},
        {"lunch duration, caret only", 4, f->EditLunchDuration, [f] { f->EditLunchDuration->deselect(); },
         {false, false, false}},
    };
    // A non-empty first name makes selectAll select something, so Copy can be on for the read-only
    // edit.
    ASSERT_FALSE(DataMod->TableEmpEmpFirstName->AsString().isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page >= 0) f->TabbedNotebookEmp->setCurrentIndex(c.page);
        c.control->setFocus();
        // Without this guard a control that refused the focus would silently leave the previous
        // control's state under test.
        ASSERT_EQ(f->focusWidget(), c.control);
        c.select();
        EXPECT_EQ(this->six(), c.expected);
    }
    // The lookup box copies its whole displayed text.
    f->TabbedNotebookEmp->setCurrentIndex(3);
    f->DBLookupComboBoxGroup->setFocus();
    // The group's displayed text is read before copying so the clipboard can be compared to it.
    const QString group = f->DBLookupComboBoxGroup->currentText();
    ASSERT_FALSE(group.isEmpty());
    // Nothing is selected in the lookup box, yet Ctrl+C copies its whole displayed text.
    QTest::keyClick(f->DBLookupComboBoxGroup, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), group);

    // A switch of the focused control's own counts as it changes.
    f->EditGoTo->setFocus();
    f->EditGoTo->setText("Ann");
    f->EditGoTo->selectAll();
    ASSERT_EQ(this->six(), (Six{true, true, true}));
    // Read-only and writable are switched on the control that keeps the focus. The enabled state
    // follows each switch without any focus change.
    f->EditGoTo->setReadOnly(true);
    EXPECT_EQ(this->six(), (Six{false, true, false})) << "made read-only";
    f->EditGoTo->setReadOnly(false);
    EXPECT_EQ(this->six(), (Six{true, true, true})) << "writable again";
    f->EditGoTo->setText("Bea");
    // setText drops the selection, so only Paste is left.
    EXPECT_EQ(this->six(), (Six{false, false, true})) << "a new text drops the selection";

    // The clipboard's contents count as they change.
    f->EditGoTo->setFocus();
    // "Bea" has no selection, so only Paste depends on the clipboard here.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(this->six(), (Six{false, false, false}));
    // QClipboard::setMimeData takes ownership of the data object, so it is not deleted here.
    auto *image = new QMimeData;
    image->setData("image/png", "not text");
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(this->six(), (Six{false, false, false})) << "no plain text";
    // An empty plain text still counts as text and turns Paste on.
    QGuiApplication::clipboard()->setText("");
    EXPECT_EQ(this->six(), (Six{false, false, true})) << "an empty text is text";
}

TYPED_TEST(ClipboardCommands, UntilTheWindowFirstShowsTheItemsAndButtonsKeepTheirDesignState) {
    // The fixture's window is replaced by one that has never been shown. It is stored in
    // this->form so TearDown deletes the new one.
    delete this->form;
    QGuiApplication::clipboard()->setText("x");
    this->form = new TMainForm(nullptr);
    TMainForm *f = this->form;
    // Before the first show the menu items are all enabled and the buttons all disabled. Neither
    // follows the focused control yet.
    EXPECT_TRUE(f->CutItem->isEnabled() && f->CopyItem->isEnabled() && f->PasteItem->isEnabled());
    EXPECT_FALSE(f->CutBtn->isEnabled() || f->CopyBtn->isEnabled() || f->PasteBtn->isEnabled());
    f->show();
    QApplication::setActiveWindow(f);
    f->EditGoTo->setFocus();
    // The Go to box has no selection here, so only Paste is on.
    EXPECT_EQ(this->six(), (Six{false, false, true})) << "from the first show on, the focused control counts";
}

TYPED_TEST(ClipboardCommands, AnotherWindowOpenDisablesAllSix) {
    TMainForm *f = this->form;
    // Starts with all three on, so each later change shows as a loss or a return.
    QGuiApplication::clipboard()->setText("x");
    f->EditGoTo->setFocus();
    f->EditGoTo->setText("Ann");
    f->EditGoTo->selectAll();
    ASSERT_EQ(this->six(), (Six{true, true, true}));

    // A dialog-styled TForm parented to the board is enough to count as another window.
    auto *dialog = new zt::ui::TForm(f, zt::ui::TBorderStyle::Dialog);
    dialog->show();
    EXPECT_EQ(this->six(), (Six{false, false, false})) << "a dialog is open";
    dialog->hide();
    EXPECT_EQ(this->six(), (Six{true, true, true})) << "back once it is closed";

    // Menus and other popups are no windows of their own for the rule.
    f->PopupMenuView->popup(f->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(this->six(), (Six{true, true, true})) << "the view menu is open";
    f->PopupMenuView->hide();

    // A window released while shown counts until it goes.
    dialog->show();
    // Posted deferred deletions are delivered at once, so the released dialog is destroyed before
    // the check.
    dialog->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(this->six(), (Six{true, true, true})) << "the released dialog is gone";
}

// The menu bar holds the keyboard focus while the Edit menu is worked from the keys; the commands still
// read the control that had it, whether the menu was opened by the keys or by the mouse.
TYPED_TEST(ClipboardCommands, TheEditMenuOpenedByKeyOrMouseKeepsTheActiveControlsState) {
    TMainForm *f = this->form;
    // A text on the clipboard and a selected "Ann" give the state that every menu opening must
    // keep.
    QGuiApplication::clipboard()->setText("x");
    f->EditGoTo->setFocus();
    f->EditGoTo->setText("Ann");
    f->EditGoTo->selectAll();
    ASSERT_EQ(this->six(), (Six{true, true, true}));
    QMenuBar *bar = f->MainMenu1;
    // The menu is opened once by keys and once by mouse. Each opening is followed by a Cut from
    // the menu.
    const std::pair<const char *, std::function<void()>> openings[] = {
        {"Alt+E", [f] { QTest::keyClick(f->EditGoTo, Qt::Key_E, Qt::AltModifier); }},
        {"a click on Edit", [f, bar] {
             // Clicks the centre of the Edit entry's rectangle in the menu bar.
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f->Edit1->menuAction()).center());
         }},
    };
    for (const auto &[how, open] : openings) {
        SCOPED_TRACE(how);
        open();
        // The menu opens through the event loop, so the test waits for it instead of checking at
        // once.
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->Edit1->isVisible(); })) << "the Edit menu opened";
        EXPECT_EQ(this->six(), (Six{true, true, true}));
        // While the menu is open, the board still names the Go to box as its active control.
        EXPECT_EQ(f->ActiveControl(), f->EditGoTo);
        // Cut from the open menu takes the selection of the Go to box.
        QTest::keyClick(f->Edit1, Qt::Key_T);
        EXPECT_FALSE(f->Edit1->isVisible());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ann");
        EXPECT_EQ(f->EditGoTo->text(), "");
        // Puts back the selection and the clipboard text so the next opening starts from the same
        // state.
        f->EditGoTo->setText("Ann");
        f->EditGoTo->selectAll();
        QGuiApplication::clipboard()->setText("x");
    }
    // Alt alone puts the menu bar into keyboard mode with the focus; nothing changes either.
    QTest::keyClick(f->EditGoTo, Qt::Key_Alt);
    EXPECT_EQ(this->six(), (Six{true, true, true}));
    // Escape goes to whatever holds the focus now, the menu bar in keyboard mode, so the bar
    // leaves that mode before the test ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TYPED_TEST(ClipboardCommands, TheSixControlsTellWhatTheyDo) {
    TMainForm *f = this->form;
    // Status tips are checked for menu items and buttons alike. Tool tips are checked for the
    // buttons only.
    const std::pair<QString, QString> hints[] = {
        {f->CutItem->statusTip(), "Cuts the selection and puts it on the Clipboard"},
        {f->CopyItem->statusTip(), "Copies the selection to the Clipboard"},
        {f->PasteItem->statusTip(), "Inserts the Clipboard contents at the insertion point"},
        {f->CutBtn->toolTip(), "Cut"},
        {f->CopyBtn->toolTip(), "Copy"},
        {f->PasteBtn->toolTip(), "Paste"},
        {f->CutBtn->statusTip(), "Cuts the selection and puts it on the Clipboard"},
        {f->CopyBtn->statusTip(), "Copies the selection to the Clipboard"},
        {f->PasteBtn->statusTip(), "Inserts the Clipboard contents at the insertion point"},
    };
    // Each pair is compared on its own, so one wrong text does not hide the others.
    for (const auto &[shown, expected] : hints) EXPECT_EQ(shown, expected);
}

}  // namespace
