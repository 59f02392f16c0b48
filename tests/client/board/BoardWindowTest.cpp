// The board window on a seeded office database: views, group tabs, caption and who may use which control.
#include "app/FormProgress.h"
#include "app/StartUp.h"
#include "BoardWindowFixture.h"
#include "board/BoardView.h"
#include "board/ControlRules.h"
#include "board/MainForm.h"
#include "controls/DBTimeEdit.h"
#include "controls/TimePopup.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "db/Database.h"
#include "datetime/DateFormat.h"
#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"
#include "db/Table.h"
#include "SeedOffice.h"
#include "settings/AppSettings.h"
#include "PermissionBits.h"
#include "TestEnvironment.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QScrollBar>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <set>
#include <utility>

#include <optional>

using namespace zt::datetime;
using zt::db::FieldType;
using zt::db::TTable;

namespace {

// Adds helpers over the fixture's form and data module: the shown row count, the tab texts, a
// write to the employee table that goes around the board, and a pixel count of a field's painted
// background.
class BoardWindow : public BoardWindowFixture {
protected:
    // The rows the employee table shows under its current presence and group filters, which is
    // what the view and group tests measure.
    int boardRows() const { return DataMod->TableEmp->ShownRecordCount(); }
    QStringList tabs() const {
        QStringList result;
        // Tab texts in display order, for comparing against whole lists such as {"All",
        // "Development", "Sales", "Support"}.
        for (int i = 0; i < form->TabControlEmpList->count(); ++i) result << form->TabControlEmpList->tabText(i);
        return result;
    }
    // A second component on the same database, standing for another client's change.
    void addEmployeeBehindTheBoard(int key, const QString &first, const QString &status) {
        // A separate TTable on the same database, not the data module's TableEmp. The tests expect
        // the board to show its row only after the board reads again.
        TTable emp(database.get());
        emp.SetTableName("employee");
        emp.AddField("EmpKey", FieldType::Integer);
        emp.AddField("EmpFirstName", FieldType::String, 11);
        emp.AddField("EmpLastName", FieldType::String, 15);
        emp.AddField("EmpStatus", FieldType::String, 7);
        emp.AddField("EmpLastUpdatedDate", FieldType::DateTime);
        // The fields must be declared before Open. The last name is always "Zorn", so these rows
        // never come first in the last-name sort that the view test checks against "Berg".
        emp.Open();
        emp.Append();
        emp.FieldByName("EmpKey")->SetAsInteger(key);
        emp.FieldByName("EmpFirstName")->SetAsString(first);
        emp.FieldByName("EmpLastName")->SetAsString("Zorn");
        emp.FieldByName("EmpStatus")->SetAsString(status);
        emp.FieldByName("EmpLastUpdatedDate")->SetAsDateTime(Now());
        // Post writes the row to the database, where the board's next read finds it.
        emp.Post();
    }
    void goToEmployee(const QString &first, const QString &last) {
        // The key values are given as first name, then last name. An ASSERT in a void helper
        // returns only from the helper, so the calling test goes on after a failed find, with the
        // failure recorded.
        ASSERT_TRUE(DataMod->TableEmp->FindKey({first, last})) << first.toStdString();
    }
    // The colour that fills most of a field inside its frame, leaving out the buttons and up-downs in it (but
    // not a memo's viewport, which is its field): its background as painted, on its notebook page.
    QColor paintedShade(QWidget *field) {
        // Brings the field's notebook page to the front, so the field is grabbed on the page where
        // it is shown.
        for (int i = 0; i < form->TabbedNotebookEmp->count(); ++i)
            if (form->TabbedNotebookEmp->widget(i)->isAncestorOf(field)) form->TabbedNotebookEmp->setCurrentIndex(i);
        // grab renders the widget and its children into a pixmap, which becomes an image whose
        // pixels can be read.
        const QImage image = field->grab().toImage();
        const auto *area = qobject_cast<QAbstractScrollArea *>(field);
        // Leaves out a 3-pixel band on every side, where the frame is painted.
        QRegion inside(field->rect().adjusted(3, 3, -3, -3));
        // Cuts out each visible direct child with a 1-pixel margin: buttons, up-downs and the
        // like. A scroll area's viewport is kept, because for a memo the viewport is the text
        // field itself.
        for (const QWidget *child : field->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(field) && !(area && child == area->viewport()))
                inside -= child->geometry().adjusted(-1, -1, 1, 1);
        // Counts how many sampled pixels have each colour.
        QHash<QRgb, int> counts;
        for (const QRect &r : inside)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
        // most starts at 0, whose count is 0 unless that colour was sampled. Because the
        // comparison is strict, a tie keeps the colour met first in hash order.
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most)) most = it.key();
        return QColor(most);
    }

};

// Straight after the fixture's activation with no logon: "All" plus the three seeded groups on the
// first tab, all twenty employees, the first-name sort and the guest caption.
TEST_F(BoardWindow, FirstActivationShowsTheWholeBoardWithGroupTabs) {
    EXPECT_EQ(tabs(), QStringList({"All", "Development", "Sales", "Support"}));
    EXPECT_EQ(form->TabControlEmpList->currentIndex(), 0);
    EXPECT_EQ(boardRows(), 20);
    EXPECT_EQ(form->FSortOrder, "First Last");
    EXPECT_EQ(form->LabelView->property("Caption").toString(), " &View: All, by First Last");
    EXPECT_EQ(form->LabelGoTo->text(), "in First name");
    EXPECT_EQ(form->windowTitle(), "Zentary - Guest");
    // The status bar carries the current time in the short "t" format, taken from the clock the
    // fixture fixed.
    EXPECT_TRUE(form->StatusBar->currentMessage().contains(FormatDateTime("t", Now())));
    EXPECT_EQ(form->DBGridEmp->model()->columnCount(), 5);
    EXPECT_EQ(form->DBGridEmp->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(form->DBGridEmp->model()->headerData(4, Qt::Horizontal).toString(), "Remark");
}

// The application outlives the window: none of its handlers may reach into the freed window afterwards.
TEST_F(BoardWindow, TheApplicationsHandlersGoWithTheWindow) {
    // The application object outlives every window, so its handler slots are checked once the
    // window has been deleted.
    zt::ui::TApplication *app = zt::ui::Application();
    // Opening the tray status menu installs the message handler, so all five handlers are set
    // before the delete.
    form->ShowTrayStatusMenu();  // the message hook
    ASSERT_TRUE(app->OnActivate && app->OnMinimize && app->OnException && app->OnHint && app->OnMessage);
    // std::exchange leaves form null, so the fixture's TearDown deletes nothing a second time.
    delete std::exchange(form, nullptr);
    EXPECT_FALSE(app->OnActivate);
    EXPECT_FALSE(app->OnMinimize);
    EXPECT_FALSE(app->OnException);
    EXPECT_FALSE(app->OnHint);
    EXPECT_FALSE(app->OnMessage);
    // The next activation and hint reach no freed window.
    Q_EMIT static_cast<QGuiApplication *>(app)->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT static_cast<QGuiApplication *>(app)->applicationStateChanged(Qt::ApplicationActive);
    app->SetHint(QStringLiteral("after the window"));
    app->SetHint(QString());
}

// Each control carries a short text as its tooltip and a longer text as its status-bar tip.
TEST_F(BoardWindow, ButtonsAndMenuItemsCarryTheirTwoPartHints) {
    struct Case {
        const char *name, *tip, *statusLine;
    } cases[] = {
        {"BitBtnEmpInsert", "Insert", "Creates an Employee record"},
        {"BitBtnEmpCancel", "Cancel", "Cancels changes to Employee record"},
        {"BitBtnPhoneRefresh", "Refresh", "Refreshes list of Employee Phone records"},
        {"BitBtnEmpGroupDelete", "Delete", "Deletes current Employee Group record"},
        {"BitBtnHome", "Home", "Goes to Employee record of current logged-on user"},
        {"CutBtn", "Cut", "Cuts the selection and puts it on the Clipboard"},
        {"ComboBoxStatus", "Status", "Status of current logged-on user"},
    };
    for (const Case &c : cases) {
        // Controls are looked up by object name, so the names in the table must match the widgets'
        // object names exactly.
        auto *w = form->findChild<QWidget *>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->toolTip(), c.tip) << c.name;
        EXPECT_EQ(w->statusTip(), c.statusLine) << c.name;
    }
    EXPECT_EQ(form->MenuItemLogoff->statusTip(), "Logoffs the current logged-on user");
    EXPECT_EQ(form->HelpAboutItem->text(), "&About Zentary...");
}

TEST_F(BoardWindow, BoundsComeFromTheSettingsAndTheMailSwitchFromTheMaster) {
    // The mail menu item's check mark and the send button's enabled state both follow the master
    // table's mail-enabled field.
    EXPECT_EQ(form->MenuItemEMail->isChecked(), DataMod->TableMasterMailEnabled->AsBoolean());
    EXPECT_EQ(form->BitBtnSendMail->isEnabled(), DataMod->TableMasterMailEnabled->AsBoolean());
    // The window is deleted and built again so that its constructor reads the bounds written
    // below. The new window is kept in form for TearDown to delete.
    delete form;
    WriteAppInteger("Main\\Left", 30);
    WriteAppInteger("Main\\Top", 40);
    // Within the test's screen (800x800), which the window is kept on.
    WriteAppInteger("Main\\Width", 700);
    WriteAppInteger("Main\\Height", 640);
    form = new TMainForm(nullptr);
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->size(), QSize(700, 640));
}

// With no saved bounds the window opens wide enough for the grid's five columns at their widths beside
// the record pane, as far as the screen allows, and never below its design size.
TEST_F(BoardWindow, TheFirstStartShowsEveryColumnOfTheGrid) {
    // Runs with no saved bounds, so the placement comes from the first-start rule.
    const QRect available = form->screen()->availableGeometry();
    zt::ui::TDBGrid *grid = form->DBGridEmp;
    ASSERT_EQ(grid->model()->columnCount(), 5);
    EXPECT_GE(form->width(), 622);
    EXPECT_GE(form->height(), 418);
    EXPECT_LE(form->geometry().right(), available.right());
    EXPECT_LE(form->geometry().bottom(), available.bottom());
    int columns = 0;
    for (int i = 0; i < 5; ++i) columns += grid->columnWidth(i);
    // Two outcomes are accepted. If the window is narrower than the screen, the five column widths
    // must fit the grid's viewport with no horizontal scroll bar. Otherwise the window must have
    // been cut to exactly the screen's width.
    if (form->width() < available.width()) {
        EXPECT_LE(columns, grid->viewport()->width()) << "the Remark column is in view";
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    } else {
        EXPECT_EQ(form->width(), available.width()) << "as wide as the screen";
    }
}

TEST_F(BoardWindow, AltVOpensTheViewMenuBelowTheViewLine) {
    // The key event carries the text "v", as a typed key would.
    QKeyEvent altV(QEvent::KeyPress, Qt::Key_V, Qt::AltModifier, "v");
    bool handled = false;
    form->activateWindow();
    // AppMessage is expected to act only while the board is the active form, so the test waits for
    // activation before sending the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zt::ui::ActiveForm() == form; })) << "the board became the active form";
    // The key goes straight to AppMessage, the way the application's message hook passes it, and
    // handled reports whether the key was consumed.
    form->AppMessage(form, &altV, handled);
    EXPECT_TRUE(handled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenuView->isVisible(); })) << "the view menu opened";
    // The menu is expected at the view panel's bottom-left corner plus 2 pixels, in global
    // coordinates.
    EXPECT_EQ(form->PopupMenuView->pos(), form->PanelView->mapToGlobal(QPoint(0, form->PanelView->height() + 2)));
    form->PopupMenuView->hide();

    // The same letter without Alt must be left for the focused control.
    QKeyEvent plainV(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
    handled = false;
    form->AppMessage(form, &plainV, handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(form->PopupMenuView->isVisible());
}

TEST_F(BoardWindow, ViewChangesRefreshOnlyWhenPresenceOrGroupChangeOrWhenForced) {
    // Employee 21 exists only in the database until the board reads again.
    addEmployeeBehindTheBoard(21, "Zack", "Out");
    // The view already shown, not forced: nothing is read, so the row count stays 20.
    form->SetView("All", "All", "First Last", false);
    EXPECT_EQ(boardRows(), 20) << "the same view reads nothing";
    // Clicking the menu item that is already checked is expected to change nothing.
    form->OnClickPopupView(form->MenuItemAll);
    EXPECT_EQ(boardRows(), 20) << "the item already checked changes nothing";
    // A forced refresh of the same view reads again and finds the added row.
    form->SetView("All", "All", "First Last", true);
    EXPECT_EQ(boardRows(), 21) << "a forced refresh shows the other client's row";

    // A sort change is expected to clear the go-to box, switch its label and the table's index to
    // last name, and keep the row count.
    form->EditGoTo->setText("Zo");
    form->OnClickPopupView(form->MenuItemLastFirst);
    EXPECT_EQ(form->EditGoTo->text(), "");
    EXPECT_EQ(form->LabelGoTo->text(), "in Last name");
    EXPECT_EQ(DataMod->TableEmp->IndexName(), "LastName");
    EXPECT_EQ(form->LabelView->property("Caption").toString(), " &View: All, by Last, First");
    // Berg is the lowest last name in the seeded office, so it comes first in the last-name order.
    DataMod->TableEmp->First();
    EXPECT_EQ(DataMod->TableEmpEmpLastName->AsString(), "Berg");

    // Employee 22 has status "In", so it counts under "All" but not under "Not Here".
    addEmployeeBehindTheBoard(22, "Zoe", "In");

    form->OnClickPopupView(form->MenuItemNotHere);
    EXPECT_EQ(DataMod->FStatusFilter, "Not Here");
    // "Not Here" shows only part of the office, so the count lies strictly between 0 and 22.
    EXPECT_LT(boardRows(), 22);
    EXPECT_GT(boardRows(), 0);
    // Going back to "All" is a presence change, so the rows are read again and both added
    // employees appear.
    form->OnClickPopupView(form->MenuItemAll);
    EXPECT_EQ(boardRows(), 22) << "the presence change read the rows again";
}

TEST_F(BoardWindow, GroupTabFiltersTheBoardAndIsIgnoredDuringAnEdit) {
    form->TabControlEmpList->setCurrentIndex(3);  // as the user's click does
    EXPECT_EQ(form->FGroup, "Support");
    EXPECT_EQ(DataMod->FGroupFilter, 3);
    // Six seeded employees belong to Support.
    EXPECT_EQ(boardRows(), 6);

    form->TabControlEmpList->setCurrentIndex(0);
    EXPECT_EQ(boardRows(), 20);
    // An open employee edit must keep the board's filter.
    DataMod->TableEmp->Edit();
    form->TabControlEmpList->setCurrentIndex(2);
    // During the edit the tab click is ignored: group, filter and row count stay at "All". The
    // tab's own index is not checked here.
    EXPECT_EQ(form->FGroup, "All");
    EXPECT_EQ(DataMod->FGroupFilter, 0);
    EXPECT_EQ(boardRows(), 20);
}

TEST_F(BoardWindow, TabsFollowTheGroupTableAndAVanishedGroupFallsBackToAll) {
    form->TabControlEmpList->setCurrentIndex(3);
    ASSERT_EQ(form->FGroup, "Support");
    {
        // The scope closes this second table before the board rebuilds its tabs.
        TTable group(database.get());
        group.SetTableName("group");
        group.AddField("GroupName", FieldType::String, 23);
        group.AddField("GroupKey", FieldType::Integer);
        group.SetIndexName("Primary");
        group.Open();
        // Looks the group up by its name through the Primary index.
        ASSERT_TRUE(group.FindKey({"Support"}));
        group.Delete();
        // Support is replaced by a new group, Admin, with key 4.
        group.Append();
        group.FieldByName("GroupName")->SetAsString("Admin");
        group.FieldByName("GroupKey")->SetAsInteger(4);
        group.Post();
    }
    // The data module's group table is refreshed so that the rebuild sees the new rows.
    DataMod->TableGroupName->Refresh();
    form->BuildGroupTabs(false, false);
    // Admin sorts in before Development. Support is gone, so the selected group falls back to
    // "All", tab 0, with no group filter.
    EXPECT_EQ(tabs(), QStringList({"All", "Admin", "Development", "Sales"}));
    EXPECT_EQ(form->FGroup, "All");
    EXPECT_EQ(form->TabControlEmpList->currentIndex(), 0);
    EXPECT_EQ(DataMod->FGroupFilter, 0);
    EXPECT_EQ(boardRows(), 20);

    // After the rebuild, index 3 is Sales.
    form->TabControlEmpList->setCurrentIndex(3);
    ASSERT_EQ(form->FGroup, "Sales");
    // Moves the group table's cursor to its first row, which the rebuild below is expected to
    // leave there.
    DataMod->TableGroupName->First();
    form->BuildGroupTabs(true, false);
    EXPECT_EQ(form->TabControlEmpList->currentIndex(), 3) << "a group that stays keeps its tab";
    EXPECT_EQ(form->FGroup, "Sales");
    EXPECT_EQ(DataMod->TableGroupNameGroupName->AsString(), "Admin") << "the group table's row is kept";
}

TEST_F(BoardWindow, CaptionTrayTipAndTitleNameTheUser) {
    DataMod->FUserKey = 0;
    form->UpdateCaption();
    EXPECT_EQ(form->windowTitle(), "Zentary - Administrator");
    // The cursor is on Bruno Costa, and key 2 is expected to caption him with his status, Lunch.
    goToEmployee("Bruno", "Costa");
    DataMod->FUserKey = 2;
    form->UpdateCaption();
    EXPECT_EQ(form->windowTitle(), "Zentary - Bruno Costa (Lunch)");
    DataMod->FUserKey = -1;
    form->UpdateCaption();
    EXPECT_EQ(form->windowTitle(), "Zentary - Guest");
}

TEST_F(BoardWindow, GoToFindsTheNearestNameAndMovingClearsIt) {
    // Each change of the box's text moves the board to the first matching name.
    form->EditGoTo->setText("Ka");
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), "Katrin");
    // No first name starts with "Kz", so the board goes to the next name after it in first-name
    // order, Lukas.
    form->EditGoTo->setText("Kz");
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), "Lukas");
    // The box has no focus, so a move made elsewhere clears its text.
    DataMod->TableEmp->First();
    EXPECT_EQ(form->EditGoTo->text(), "") << "a move while the box has no focus clears it";
}

// The keyboard walks the whole window: Tab leaves the board after one stop and goes round every view
// control, the toolbar's status box and the record pane back to the board, Shift+Tab walks the other way,
// and only the arrows change the employee, so that a following F2 edits the row that was chosen.
TEST_F(BoardWindow, TabWalksEveryControlOnceAndOnlyTheArrowsMoveTheRow) {
    DataMod->FUserKey = 1;  // the status box shows while an employee is logged on
    // Reapplies the control rules outside an edit, so that the status box for the logged-on user
    // is shown.
    UpdateMainControls(false);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    goToEmployee("Lukas", "Meyer");
    const QString chosen = DataMod->TableEmpEmpFirstName->AsString();
    // Starts on the grid and presses the key at most 80 times, recording each focus stop until
    // focus returns to the grid or no widget has it. The cap ends a walk that never comes back.
    auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QList<QWidget *> stops;
        form->DBGridEmp->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QWidget *now = QApplication::focusWidget();
            if (!now || now == form->DBGridEmp) break;
            stops << now;
        }
        EXPECT_EQ(QApplication::focusWidget(), form->DBGridEmp) << "the walk comes back to the board";
        return stops;
    };
    const QList<QWidget *> forward = walk(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), chosen) << "Tab keeps the row";
    ASSERT_FALSE(forward.isEmpty()) << "Tab leaves the board";
    // The casts give the differently typed members a common QWidget * for the initializer list.
    for (QWidget *control : {(QWidget *)form->EditGoTo, (QWidget *)form->TabControlEmpList, (QWidget *)form->ComboBoxStatus})
        EXPECT_TRUE(forward.contains(control)) << control->objectName().toStdString() << " is reached by Tab";
    EXPECT_TRUE(std::any_of(forward.begin(), forward.end(), [&](QWidget *w) { return form->Panel1->isAncestorOf(w); }))
        << "the record pane is reached by Tab";
    // A set of the stops is as large as the list only when no control was reached twice.
    EXPECT_EQ(std::set<QWidget *>(forward.begin(), forward.end()).size(), size_t(forward.size())) << "each once";
    QList<QWidget *> backward = walk(Qt::Key_Backtab, Qt::ShiftModifier);
    // Reversed, the Shift+Tab stops must be the Tab stops in the same order.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << "Shift+Tab walks the same way back";
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), chosen);

    form->DBGridEmp->setFocus(Qt::OtherFocusReason);
    // Only the arrow keys in the grid change the current employee, so an F2 that follows edits the
    // chosen row.
    QTest::keyClick(form->DBGridEmp, Qt::Key_Down);
    EXPECT_NE(DataMod->TableEmpEmpFirstName->AsString(), chosen) << "Down moves to the next employee";
    QTest::keyClick(form->DBGridEmp, Qt::Key_Up);
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), chosen) << "and Up back";
}

// Alt+Down on Arrival opens its popup under the field and nothing else moves: the Config page stays where it
// was, also in a window so low that the page scrolls.
TEST_F(BoardWindow, AltDownOnArrivalOpensItsPopupAndTheConfigPageStaysPut) {
    DataMod->FUserKey = 0;
    goToEmployee("Anna", "Berg");
    // An administrator edit makes the Config page's own fields editable, including Arrival.
    DataMod->TableEmp->Edit();
    UpdateMainControls(true);
    form->TabbedNotebookEmp->setCurrentIndex(4);
    // The window at its minimum height makes the Config page taller than its view, so the page can
    // scroll.
    form->resize(form->width(), form->minimumSizeHint().height());
    auto *page = qobject_cast<QAbstractScrollArea *>(form->TabbedNotebookEmp->currentWidget());
    ASSERT_NE(page, nullptr);
    // Layout happens later, so the test waits until the scroll bar has a range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->verticalScrollBar()->maximum() > 0; })) << "the page scrolls";
    zt::controls::TDBTimeEdit *arrival = form->DBEditArrivalTime;
    arrival->setFocus(Qt::OtherFocusReason);
    // The scroll position and the field's place in the window are recorded before any key, and
    // must be unchanged after each press.
    const int scrolled = page->verticalScrollBar()->value();
    const QPoint placed = arrival->mapTo(form, QPoint(0, 0));
    // A second press after the popup has been hidden must open it again with nothing moving.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(arrival, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(arrival->HasPopup());
        EXPECT_TRUE(arrival->TimePopup()->isVisible());
        EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(arrival->mapTo(form, QPoint(0, 0)), placed) << "the field stays in its place";
        arrival->TimePopup()->hide();
    }
}

// The roles of the control-state rules, outside and inside an employee edit, checked on the controls.
TEST_F(BoardWindow, ControlStatesByRoleAndEditState) {
    // Anna Berg is key 1. OwnRow logs on as her, while PrivilegedOther and Other log on as key 5
    // and differ only in the status right.
    enum Role { Guest, Admin, OwnRow, PrivilegedOther, Other };
    struct Case {
        Role role;
        bool editing;
        bool names, status, ownFields, showTime, privilegedBox, insert, del, edit, logoff, statusBox;
        int page;  // the notebook page afterwards
        // A pointer to the form member expected to hold the focus. The casts are needed because
        // the members have different widget types.
        QWidget *TMainForm::*focus;
    } cases[] = {
        {Guest, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, (QWidget * TMainForm::*)&TMainForm::DBGridEmp},
        {Admin, false, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 4, (QWidget * TMainForm::*)&TMainForm::DBGridEmp},
        {Admin, true, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 4, (QWidget * TMainForm::*)&TMainForm::DBEditFirstName},
        {OwnRow, false, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, (QWidget * TMainForm::*)&TMainForm::DBGridEmp},
        {OwnRow, true, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 4, (QWidget * TMainForm::*)&TMainForm::DBEditArrivalTime},
        {PrivilegedOther, false, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, (QWidget * TMainForm::*)&TMainForm::DBGridEmp},
        {PrivilegedOther, true, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, (QWidget * TMainForm::*)&TMainForm::DBComboBoxStatus},
        {Other, false, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, (QWidget * TMainForm::*)&TMainForm::DBGridEmp},
    };
    // Indexed by Role, so the order must follow the enum.
    const char *names[] = {"guest", "administrator", "own row", "privileged, other row", "other row"};
    for (const Case &c : cases) {
        const std::string what = std::string(names[c.role]) + (c.editing ? ", editing" : "");
        goToEmployee("Anna", "Berg");  // key 1, status In
        form->TabbedNotebookEmp->setCurrentIndex(4);
        // Guest -1, Admin 0, OwnRow 1 (Anna's own key), every other role 5.
        DataMod->FUserKey = c.role == Guest ? -1 : c.role == Admin ? 0 : c.role == OwnRow ? 1 : 5;
        DataMod->FMyCanChangeStatus = c.role == PrivilegedOther;
        // The edit is opened before the rules run, because the rules read the edit state they are
        // given.
        if (c.editing) DataMod->TableEmp->Edit();
        UpdateMainControls(c.editing);

        EXPECT_EQ(!form->DBEditFirstName->isReadOnly(), c.names) << what;
        EXPECT_EQ(!form->DBEditLastName->isReadOnly(), c.names) << what;
        EXPECT_EQ(!form->DBComboBoxStatus->ReadOnly(), c.status) << what;
        EXPECT_EQ(!form->DBEditRemark->isReadOnly(), c.status) << what;
        EXPECT_EQ(form->BitBtnCalendar->isEnabled(), c.status) << what;
        EXPECT_EQ(!form->DBMemo1->isReadOnly(), c.ownFields) << what;
        EXPECT_EQ(!form->DBEditEMail->isReadOnly(), c.ownFields) << what;
        EXPECT_EQ(form->DBEditArrivalTime->property("CanModify").toBool(), c.ownFields) << what;
        EXPECT_EQ(form->UpDownLunchDuration->isEnabled(), c.ownFields) << what;
        // The lunch duration text is read-only in every case; only its up-down changes it.
        EXPECT_TRUE(form->EditLunchDuration->isReadOnly()) << what << ": changed through its up-down only";
        EXPECT_EQ(!form->EditBreakDuration->isReadOnly(), c.ownFields) << what;
        EXPECT_EQ(form->ButtonSetPassword->isEnabled(), c.ownFields) << what;
        EXPECT_EQ(form->DBCheckBoxShowTime->isEnabled(), c.showTime) << what;
        EXPECT_EQ(form->DBCheckBoxPrivileged->isEnabled(), c.privilegedBox) << what;
        EXPECT_EQ(form->BitBtnEmpInsert->isEnabled(), c.insert) << what;
        EXPECT_EQ(form->BitBtnEmpDelete->isEnabled(), c.del) << what;
        EXPECT_EQ(form->BitBtnEmpEdit->isEnabled(), c.edit) << what;
        EXPECT_EQ(form->MenuItemLogoff->isEnabled(), c.logoff) << what;
        EXPECT_EQ(form->BitBtnEmpPost->isEnabled(), c.editing) << what;
        EXPECT_EQ(form->BitBtnEmpPost->Default(), c.editing) << what;
        EXPECT_EQ(form->BitBtnEmpCancel->Cancel(), c.editing) << what;
        EXPECT_EQ(form->DBGridEmp->isEnabled(), !c.editing) << what;
        EXPECT_EQ(form->TabControlEmpList->isEnabled(), !c.editing) << what;
        EXPECT_EQ(!form->EditGoTo->isReadOnly(), !c.editing) << what;
        if (!c.editing) {
            // The toolbar status box is checked only outside an edit, where it depends on someone
            // being logged on.
            EXPECT_EQ(form->ComboBoxStatus->isVisibleTo(form), c.statusBox) << what;
        }
        // The status list holds 8 items, and 6 while an edit may change the status. The 8 include
        // Idle and New, as the next test lists.
        EXPECT_EQ(form->DBComboBoxStatus->count(), c.editing && c.status ? 6 : 8) << what;
        // The notebook stays on page 4 in every case except a privileged edit of another row,
        // which moves to page 0 where the status is.
        EXPECT_EQ(form->TabbedNotebookEmp->currentIndex(), c.page) << what;
        EXPECT_EQ(form->ActiveControl(), form->*c.focus) << what;
        // Every kind of field looks alike: the field colour when it can be changed, the window's when not,
        // in its palette and as painted.
        const QPalette standard = QApplication::palette();
        // Each field is paired with whether it may be changed in this case, to check that every
        // kind of editor gets the same colour.
        const std::pair<QWidget *, bool> looks[] = {
            {form->DBEditFirstName, c.names},       {form->DBEditRemark, c.status},
            {form->DBMemo1, c.ownFields},           {form->DBEditEMail, c.ownFields},
            {form->DBEditArrivalTime, c.ownFields}, {form->EditLunchDuration, c.ownFields},
            {form->EditBreakDuration, c.ownFields},
        };
        for (const auto &[field, editable] : looks) {
            // Editable fields take the application palette's Base colour, the others its Window
            // colour. Both the field's palette and its painted pixels are compared.
            const QColor expected = standard.color(QPalette::Active, editable ? QPalette::Base : QPalette::Window);
            EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base), expected)
                << what << ": " << field->objectName().toStdString();
            EXPECT_EQ(paintedShade(field).name().toStdString(), expected.name().toStdString())
                << what << ": " << field->objectName().toStdString() << " as painted";
        }

        // Cancelling and reapplying the rules returns the form to browsing before the next case
        // starts.
        if (c.editing) DataMod->TableEmp->Cancel();
        UpdateMainControls(false);
    }
}

TEST_F(BoardWindow, StatusListKeepsIdleOrNewOfTheRowWhileEditing) {
    DataMod->FUserKey = 0;
    for (const char *status : {"Idle", "New"}) {
        goToEmployee("Clara", "Dietz");
        DataMod->TableEmp->Edit();
        // The row's status is set before the rules run, so the list is built while it holds Idle
        // or New.
        DataMod->TableEmpEmpStatus->SetAsString(status);
        UpdateMainControls(true);
        // The six editable statuses plus the row's own Idle or New as a seventh item, at index 6.
        ASSERT_EQ(form->DBComboBoxStatus->count(), 7) << status;
        EXPECT_EQ(form->DBComboBoxStatus->itemText(6), status);
        EXPECT_FALSE(form->BitBtnCalendar->isEnabled()) << status;
        // Running the rule twice must not add the row's status a second time.
        UpdateMainControls(true);
        EXPECT_EQ(form->DBComboBoxStatus->count(), 7) << "running the rule again changes nothing";
        DataMod->TableEmp->Cancel();
        UpdateMainControls(false);
        QStringList items;
        for (int i = 0; i < form->DBComboBoxStatus->count(); ++i) items << form->DBComboBoxStatus->itemText(i);
        // Browsing again brings back the full list of eight.
        EXPECT_EQ(items, QStringList({"In", "Home", "Lunch", "Break", "Out", "Desk", "Idle", "New"}));
    }
}

TEST_F(BoardWindow, PhonePageFollowsThePhoneTableDuringAnEdit) {
    DataMod->FUserKey = 0;
    // Anna Berg has one office phone, so Delete starts enabled and the limit is not yet reached.
    goToEmployee("Anna", "Berg");  // one office phone
    DataMod->TableEmp->Edit();
    UpdateMainControls(true);
    form->TabbedNotebookEmp->setCurrentIndex(1);
    EXPECT_TRUE(form->BitBtnPhoneInsert->isEnabled());
    EXPECT_TRUE(form->BitBtnPhoneDelete->isEnabled());
    EXPECT_FALSE(form->BitBtnPhonePost->isEnabled());

    // No UpdateMainControls follows. The phone table's own state change is expected to apply the
    // rules.
    DataMod->TablePhone->Append();
    EXPECT_FALSE(form->BitBtnPhoneInsert->isEnabled());
    EXPECT_TRUE(form->BitBtnPhonePost->isEnabled());
    EXPECT_TRUE(form->BitBtnPhonePost->Default());
    EXPECT_FALSE(form->BitBtnEmpPost->Default()) << "Enter posts the phone, not the employee";
    EXPECT_FALSE(form->DBGridPhone->isEnabled());
    EXPECT_FALSE(form->DBComboBoxType->ReadOnly());
    EXPECT_EQ(form->ActiveControl(), form->DBComboBoxType) << "a further phone starts at its type";
    // While a phone row is being inserted, a request for another notebook page is refused.
    form->TabbedNotebookEmp->setCurrentIndex(0);
    EXPECT_EQ(form->TabbedNotebookEmp->currentIndex(), 1) << "the page stays while a phone row is inserted";

    DataMod->TablePhone->Cancel();
    EXPECT_TRUE(form->BitBtnPhoneInsert->isEnabled());
    EXPECT_TRUE(form->BitBtnEmpPost->Default());
    EXPECT_TRUE(form->DBComboBoxType->ReadOnly());
    // After the cancel, the focus returns to the phone grid.
    EXPECT_EQ(form->ActiveControl(), form->DBGridPhone);

    // Three more phones fill the employee's four.
    for (const char *type : {"Pager", "Mobile", "Home"}) {
        DataMod->TablePhone->Append();
        DataMod->TablePhonePhoneType->SetAsString(type);
        DataMod->TablePhonePhoneNum->SetAsString("555");
        DataMod->TablePhone->Post();
    }
    EXPECT_FALSE(form->BitBtnPhoneInsert->isEnabled());
    DataMod->TablePhone->Delete();
    // Removing a phone enables Insert again without any further call to the rules.
    EXPECT_TRUE(form->BitBtnPhoneInsert->isEnabled()) << "deleting one enables Insert again at once";
}

TEST_F(BoardWindow, MembershipInsertNeedsAGroupLeftToJoin) {
    DataMod->FUserKey = 0;
    // Greta Hansen belongs to two of the three groups, so one group is left for her to join.
    goToEmployee("Greta", "Hansen");  // Support and Sales
    DataMod->TableEmp->Edit();
    UpdateMainControls(true);
    EXPECT_TRUE(form->BitBtnEmpGroupInsert->isEnabled());
    DataMod->TableEmpGroup->Append();
    // Group key 1 is the one she lacks; posting it makes her a member of every group.
    DataMod->TableEmpGroupGroupKey->SetAsInteger(1);
    DataMod->TableEmpGroup->Post();
    EXPECT_FALSE(form->BitBtnEmpGroupInsert->isEnabled()) << "a member of every group";
    EXPECT_TRUE(form->BitBtnEmpGroupDelete->isEnabled());
}

TEST_F(BoardWindow, NotebookGroupDropDownRows) {
    // The seeded office has three groups, and the drop-down is expected to show three rows.
    form->OnDropDown(form->DBLookupComboBoxGroup);
    EXPECT_EQ(form->DBLookupComboBoxGroup->maxVisibleItems(), 3);
}

// The list dialogs hand their controls to the rules: the rules reach exactly those, whatever their names,
// and only while the dialog exists.
TEST_F(BoardWindow, ListDialogRulesSetTheControlsTheDialogHandsOver) {
    struct Case {
        const char *what;
        // A reference to a global dialog record that the rules read; assigning to it hands the
        // controls over.
        ListDialog &dialog;
        TTable *table;
        void (*update)();
        // The office has no holidays and three groups, so Delete and Edit are enabled only in the
        // groups case.
        bool hasRows;  // the office has no holidays and three groups
        bool editorFocusedOnInsert;
    } cases[] = {
        {"holidays", FormHoliday, DataMod->TableHoliday, UpdateHolidayButtons, false, false},
        {"groups", FormGroup, DataMod->TableGroupName, UpdateGroupButtons, true, true},
    };
    DataMod->FUserKey = 0;
    UpdateMainControls(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A bare TForm with generic controls, so the rules can reach these controls only through
        // what is handed over, not by name. This local form hides the fixture's form.
        auto *form = new zt::ui::TForm(nullptr);
        auto button = [form] { return new zt::ui::TButton(QString(), form); };
        auto *first = new zt::ui::TDBEdit(form), *second = new zt::ui::TDBEdit(form);
        auto *grid = new zt::ui::TDBGrid(form);
        // The designated initializers fill the ListControls fields in their declared order.
        c.dialog = {form, {.insert = button(), .del = button(), .edit = button(), .refresh = button(),
                           .post = button(), .cancel = button(), .editors = {first, second}, .grid = grid}};
        // k refers to the controls inside the global record, so after the delete it shows whether
        // the handed-over pointers were cleared.
        const ListControls &k = c.dialog.controls;
        auto expectEditing = [&](bool editing) {
            EXPECT_EQ(k.insert->isEnabled(), !editing);
            EXPECT_EQ(k.del->isEnabled(), !editing && c.hasRows);
            EXPECT_EQ(k.edit->isEnabled(), !editing && c.hasRows);
            EXPECT_EQ(k.refresh->isEnabled(), !editing);
            EXPECT_EQ(k.post->isEnabled(), editing);
            EXPECT_EQ(k.post->Default(), editing);
            EXPECT_EQ(k.cancel->isEnabled(), editing);
            EXPECT_EQ(k.cancel->Cancel(), editing);
            EXPECT_EQ(first->ReadOnly(), !editing);
            EXPECT_EQ(second->ReadOnly(), !editing);
            EXPECT_EQ(grid->isEnabled(), !editing);
        };
        // Running the rule directly first sets the browsing state and puts the focus on the grid.
        c.update();
        expectEditing(false);
        EXPECT_EQ(form->ActiveControl(), grid);

        // The table's own state change runs the rule through the data module.
        c.table->Append();
        expectEditing(true);
        // Only the group dialog moves the focus to its first editor on insert; the holiday dialog
        // leaves it on the grid.
        EXPECT_EQ(form->ActiveControl(), c.editorFocusedOnInsert ? static_cast<QWidget *>(first) : grid);
        c.table->Cancel();
        expectEditing(false);

        // Deleting the form is expected to clear the record's form and control pointers.
        delete form;
        EXPECT_FALSE(c.dialog.form);
        EXPECT_FALSE(k.insert) << "the dialog's controls went with it";
        // With no dialog, Append, Cancel and the direct rule call must run with nothing to set.
        c.table->Append();  // no dialog: the rule has nothing to set
        c.table->Cancel();
        c.update();
    }
}

TEST(StartUp, SplashBarIsFullWhenTheDataModuleExists) {
    zt::testing::ScopedXdgDirs dirs;
    zt::db::TDatabase database;
    OpenClientDatabase(database);
    FormProgress = new TFormProgress(nullptr);
    FormProgress->show();
    EXPECT_EQ(FormProgress->ProgressBar->value(), 0);
    // TDataMod reports its construction steps through AdvanceSplash, and the bar is expected to be
    // full, at 10, once the constructor returns.
    auto *dataModule = new TDataMod(&database, nullptr, AdvanceSplash);
    EXPECT_EQ(FormProgress->ProgressBar->value(), FormProgress->ProgressBar->maximum());
    EXPECT_EQ(FormProgress->ProgressBar->maximum(), 10);
    delete FormProgress;
    FormProgress = nullptr;
    delete dataModule;
    // The data module is deleted and the default database cleared before the local database goes
    // out of scope.
    zt::db::TDatabase::SetDefault(nullptr);
}

// The connection check on an address where no server listens.
TEST(StartUp, UnreachableServerAsksUnlessAbortSaysOtherwise) {
    struct Case {
        const char *abort;  // nullptr: no value
        bool asks;
    } cases[] = {{nullptr, true}, {"No", true}, {"Yes", false}, {"no", false}, {"", false}};
    for (const Case &c : cases) {
        zt::testing::ScopedXdgDirs dirs;
        // Port 1 on the loopback address, where no server listens.
        RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, "TCP/IP");
        RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, "Zentary@127.0.0.1:1");
        if (c.abort) WriteAppString("System\\Abort", c.abort);
        int settingsRuns = 0;
        // The lambda counts the runs through a reference to a local. It is reset after the call so
        // that no later test reaches a variable that no longer exists.
        RunStartConnectionSettings = [&](QObject *) { ++settingsRuns; };
        zt::ui::MessageBoxRecorder boxes;
        EXPECT_FALSE(ConnectToServer());
        RunStartConnectionSettings = [](QObject *) {};
        const std::string what = c.abort ? c.abort : "(none)";
        // ASSERT stops the loop at the first row whose box count is wrong.
        ASSERT_EQ(boxes.shown().size(), c.asks ? 1u : 0u) << what;
        EXPECT_EQ(settingsRuns, c.asks ? 1 : 0) << what;
        if (c.asks) {
            EXPECT_EQ(boxes.shown()[0].text, "Cannot connect to server!");
        }
    }
}

// A start that the connection ends tells whoever started the program (a script, an autostart) so.
TEST(StartUp, AStartEndedByTheConnectionExitsWithAFailureStatus) {
    struct Case {
        const char *protocol, *server, *abort;
        int parameters;
        bool fails;
    } cases[] = {
        {"TCP/IP", "Zentary@127.0.0.1:1", "No", 0, true},   // refused: the box and the settings, then the end
        {"TCP/IP", "Zentary@127.0.0.1:1", "Yes", 2, true},  // refused, without a word
        {"NetBIOS", "Zentary", "Yes", 0, true},             // a protocol this system does not have
        {"TCP/IP", "Zentary@127.0.0.1:1", "No", 1, false},  // only the connection settings were asked for
    };
    for (const Case &c : cases) {
        zt::testing::ScopedXdgDirs dirs;
        RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, c.protocol);
        RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, c.server);
        WriteAppString("System\\Abort", c.abort);
        RunStartConnectionSettings = [](QObject *) {};
        zt::ui::MessageBoxRecorder boxes;
        // RunStart is given the application and the parameter count, and returns the exit status.
        const int status = RunStart(*zt::ui::Application(), c.parameters);
        EXPECT_EQ(status != 0, c.fails) << c.protocol << " " << c.abort << " " << c.parameters << ": " << status;
        // No case may leave a main window behind.
        EXPECT_EQ(MainForm, nullptr);
    }
}

// A machine settings file that exists but cannot be read names no server: the start says so and ends,
// and never opens a "Single User" office of its own instead.
TEST(StartUp, AMachineSettingsFileThatCannotBeReadEndsTheStartWithoutAnOfficeOfItsOwn) {
    // A readable settings file that names TCP/IP and a loopback server. The cases damage it in
    // different ways.
    const QByteArray good = "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration]\n"
                            "\"Protocol\"=string:\"TCP/IP\"\n\"ServerName\"=string:\"Zentary@127.0.0.1:1\"\n";
    // why is text the error box must contain. box is the whole text of the box after a file that
    // was read.
    struct Case {
        const char *name;
        std::optional<QByteArray> file;  // none: no file
        bool unreadable;                 // no right to read it
        const char *why;                 // in the box; nullptr: the file was read
        const char *box;                 // the box of a file that was read
    } cases[] = {
        {"its header line cut", good.left(40), false, "(line 1 is damaged)", nullptr},
        {"cut inside the server name", good.chopped(6), false, "(line 3 is damaged)", nullptr},
        {"over the size limit", good + QByteArray(zt::registry::kMaxFileSize, ';'), false, "(larger than ", nullptr},
        {"no right to read it", good, true, "(Permission denied)", nullptr},
        {"a damaged line of another key", good + "[Other]\n\"x\"=dword:zz\n", false, nullptr,
         "Cannot connect to server!"},
        {"no file: the embedded default", std::nullopt, false, nullptr, nullptr},
        {"empty", QByteArray(""), false, "(the file is empty)", nullptr},
        {"the protocol stored as a number", QByteArray(good).replace("string:\"TCP/IP\"", "dword:3"), false,
         "(Protocol is stored as a number, not as a text)", nullptr},
        {"the server name stored as a number",
         QByteArray(good).replace("string:\"Zentary@127.0.0.1:1\"", "dword:1"), false,
         "(ServerName is stored as a number, not as a text)", nullptr},
        {"written by the program, its key without a protocol: the embedded default",
         "; Zentary settings. Written by the program; each write replaces the whole file.\n"
         "[SOFTWARE\\TurboPower\\FlashFiler\\Client Configuration]\n",
         false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs dirs;
        const QString file = zt::registry::rootFilePath(HKEY_LOCAL_MACHINE);
        if (c.file) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Written only when the case has a file; the case with none tests the embedded
            // default.
            f.write(*c.file);
            f.close();
            if (c.unreadable) {
                // Removing every permission bit makes the file unreadable to the test's user.
                ASSERT_TRUE(f.setPermissions({}));
            }
        }
        int settingsRuns = 0;
        RunStartConnectionSettings = [&](QObject *) { ++settingsRuns; };
        zt::ui::MessageBoxRecorder boxes;
        bool connected = false;
        ::testing::internal::CaptureStderr();
        {
            zt::testing::PermissionBitsCount bits;
            // Must be active before the connection attempt runs.
            ASSERT_TRUE(bits.active());
            connected = ConnectToServer();
        }
        // Standard error is read after the call, so the file path can be looked for in what was
        // logged.
        const std::string err = ::testing::internal::GetCapturedStderr();
        RunStartConnectionSettings = [](QObject *) {};
        // Clears the default database between cases, so each case starts without one.
        zt::db::TDatabase::SetDefault(nullptr);

        // Only a missing file or a missing value falls back to the embedded default and connects.
        EXPECT_EQ(connected, !c.why && !c.box) << "only a missing file or value means the embedded default";
        // The default database file exists exactly when the start connected, so a failing start
        // never creates an office of its own.
        EXPECT_EQ(QFileInfo::exists(DefaultDatabasePath()), connected);
        if (c.why) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            const QString text = boxes.shown()[0].text;
            EXPECT_TRUE(text.contains(file)) << text.toStdString();
            EXPECT_TRUE(text.contains(c.why)) << text.toStdString();
            // The expected flags value marks the error box.
            EXPECT_EQ(boxes.shown()[0].flags, 16u) << "the error box";
            EXPECT_EQ(settingsRuns, 0) << "the connection settings cannot mend the file";
            EXPECT_NE(err.find(file.toStdString()), std::string::npos) << err;
        } else if (c.box) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
    }
}

// An office whose rows already break a key the tables make unique is not a server out of reach: the start
// names the table and the key, and ends without the connection settings.
TEST(StartUp, AnOfficeWithAKeyStoredTwiceEndsTheStartNamingTableAndKey) {
    zt::testing::ScopedXdgDirs dirs;
    {
        zt::db::TDatabase old;
        old.Open(ConfiguredConnection());
        // Builds an office in the table layout used before, with the employee table's key not yet
        // unique.
        for (zt::db::TableDef def : ClientTableDefs()) {
            // The employee table as it was before its key was unique.
            if (def.name == kEmployeeTable)
                for (zt::db::IndexDef &index : def.indexes) index.unique = false;
            // Only the master table gets a row, the new office's master record; every other table
            // starts empty.
            old.EnsureTable(def, def.name == kMasterTable ? std::vector<QVariantMap>{NewOfficeMasterRecord()}
                                                          : std::vector<QVariantMap>{});
        }
        zt::db::TTable t(&old);
        t.SetTableName(kEmployeeTable);
        for (const zt::db::ColumnDef &c : old.tableDef(kEmployeeTable)->columns) t.AddField(c.name, c.type, c.size);
        t.Open();
        // Two rows with EmpKey 4 break the key that the current tables make unique.
        for (int i = 0; i < 2; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("EmpKey"))->SetValue(4);
            t.Post();
        }
    }
    int settingsRuns = 0;
    RunStartConnectionSettings = [&](QObject *) { ++settingsRuns; };
    zt::ui::MessageBoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    // The old database object has been destroyed at the end of its scope, so the start opens the
    // office afresh.
    const bool connected = ConnectToServer();
    const std::string err = ::testing::internal::GetCapturedStderr();
    RunStartConnectionSettings = [](QObject *) {};
    zt::db::TDatabase::SetDefault(nullptr);

    EXPECT_FALSE(connected);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    // The box must begin by naming the table and the repeated key value.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Table employee holds more than one record with EmpKey = 4")))
        << text.toStdString();
    EXPECT_EQ(boxes.shown()[0].flags, 16u) << "the error box";
    EXPECT_EQ(settingsRuns, 0) << "the connection settings cannot mend the rows";
    EXPECT_NE(err.find("EmpKey = 4"), std::string::npos) << err;
}

TEST(StartUp, ShortNamesInCapitals) {
    // The format settings are global, so a copy is taken and written back at the end. EXPECT does
    // not stop the test, so the restore always runs.
    zt::datetime::FormatSettings saved = zt::datetime::formatSettings();
    zt::datetime::formatSettings().shortDayNames[2] = "mar";
    // A month name with a non-ASCII letter checks that capitals are made beyond ASCII, giving
    // "DÉC".
    zt::datetime::formatSettings().shortMonthNames[11] = "déc";
    UpperCaseShortNames();
    EXPECT_EQ(zt::datetime::formatSettings().shortDayNames[2], "MAR");
    EXPECT_EQ(zt::datetime::formatSettings().shortMonthNames[11], "DÉC");
    zt::datetime::formatSettings() = saved;
}

}  // namespace
