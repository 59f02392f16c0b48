// The board window's employee record buttons, phone and membership buttons and grid keys, clicked as an
// administrator does: add, edit, cancel and delete employees with their phones and memberships.
#include "BoardWindowFixture.h"
#include "board/ControlRules.h"
#include "board/MainForm.h"
#include "connection/DatabaseConnection.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "db/Table.h"
#include "SeedOffice.h"
#include "TestEnvironment.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace zt::datetime;
using zt::db::dsBrowse;
using zt::db::dsEdit;
using zt::db::TTable;

namespace {

// Every test starts logged on as "admin" with user key 0, which leaves the employee, phone and
// membership buttons it clicks enabled; endPendingEdit lets the base fixture end an employee
// record still open after a test.
class EmployeeButtons : public BoardWindowFixture {
protected:
    void SetUp() override {
        BoardWindowFixture::SetUp();
        DataMod->FUserKey = 0;
        DataMod->FUserName = QStringLiteral("admin");
        // UpdateMainControls reads the user key and name set just above, so it must run after them
        // for the buttons to match that user.
        UpdateMainControls(false);
    }
    // As the user does: the Cancel button, when it is there to click.
    void endPendingEdit() override {
        // The check is needed because click asserts that its button is enabled; without it, a test
        // that ended in browse state would record a failure here.
        if (form->BitBtnEmpCancel->isEnabled()) click(form->BitBtnEmpCancel);
    }

    static void click(QWidget *button) {
        // An ASSERT in a helper returns from the helper only: the failure is recorded with the
        // button's object name, the click is skipped, and the test goes on.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QLineEdit *edit, const QString &text) {
        // Selecting first makes the typed keys replace the field's text instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The stored rows of one column of a table, read as another client would.
    QStringList stored(const QString &table, const QString &column, const QString &whereColumn, int key) {
        // A fresh table holds just the wanted column and the key column, with rows matched by key
        // in client code; it returns table order, or an empty list when no row matches.
        TTable t(database.get());
        t.SetTableName(table);
        t.AddField(column, database->tableDef(table)->column(column)->type);
        // When the key column is the wanted column, it is added only once; it is added as an
        // integer because it is compared through AsInteger.
        if (whereColumn != column) t.AddField(whereColumn, zt::db::FieldType::Integer);
        t.Open();
        QStringList values;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(whereColumn)->AsInteger() == key) values << t.FieldByName(column)->AsString();
        return values;
    }

};

TEST_F(EmployeeButtons, AnAdministratorAddsAnEmployeeWithAPhoneAndAMembership) {
    TDataMod &d = *DataMod;
    // The key the new employee is expected to get is read before Insert, so the stored rows can be
    // looked up under it at the end.
    const int key = d.TableMasterEmpNext->AsInteger();
    click(form->BitBtnEmpInsert);
    EXPECT_TRUE(d.FAddingNew);
    EXPECT_EQ(form->TabbedNotebookEmp->currentIndex(), 1);
    EXPECT_FALSE(form->BitBtnEmpInsert->isEnabled());
    EXPECT_FALSE(form->DBGridEmp->isEnabled());
    type(form->DBEditFirstName, "Zoe");
    type(form->DBEditLastName, "Quist");

    click(form->BitBtnPhoneInsert);
    type(form->DBEditNumber, "4711");
    click(form->BitBtnPhonePost);
    form->TabbedNotebookEmp->setCurrentIndex(3);
    click(form->BitBtnEmpGroupInsert);
    click(form->BitBtnEmpGroupPost);
    // The stored rows are read back only after this Post: the employee's name, one phone and
    // exactly one membership, whatever group it has.
    click(form->BitBtnEmpPost);

    EXPECT_FALSE(d.FAddingNew);
    EXPECT_EQ(d.TableEmp->State(), dsBrowse);
    EXPECT_EQ(d.TableMaster->State(), dsBrowse);
    EXPECT_TRUE(form->BitBtnEmpInsert->isEnabled());
    EXPECT_FALSE(form->BitBtnEmpPost->isEnabled());
    EXPECT_EQ(stored("employee", "EmpFirstName", "EmpKey", key), QStringList{"Zoe"});
    EXPECT_EQ(stored("phone", "PhoneNum", "PhoneEmpKey", key), QStringList{"4711"});
    EXPECT_EQ(stored("empgroup", "GroupKey", "EmpKey", key).size(), 1);
}

TEST_F(EmployeeButtons, EditThenCancelPutsThePhonesBackAndDeleteRemovesTheEmployee) {
    TDataMod &d = *DataMod;
    ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
    const int key = d.TableEmpEmpKey->AsInteger();
    // Anna's phones are kept from before the edit; after Cancel the stored list must equal them
    // again.
    const QStringList phones = stored("phone", "PhoneNum", "PhoneEmpKey", key);
    click(form->BitBtnEmpEdit);
    EXPECT_EQ(d.TableEmp->State(), dsEdit);
    form->TabbedNotebookEmp->setCurrentIndex(1);
    click(form->BitBtnPhoneDelete);
    click(form->BitBtnPhoneInsert);
    type(form->DBEditNumber, "999");
    click(form->BitBtnPhonePost);
    // Inside the edit, the phone changes already reach the database, and the employee's Cancel
    // must still undo them.
    EXPECT_EQ(stored("phone", "PhoneNum", "PhoneEmpKey", key), QStringList{"999"});
    click(form->BitBtnEmpCancel);
    EXPECT_EQ(stored("phone", "PhoneNum", "PhoneEmpKey", key), phones);
    EXPECT_EQ(d.TableEmp->State(), dsBrowse);
    EXPECT_TRUE(form->DBGridEmp->isEnabled());

    ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
    // Delete must remove the employee together with the phones and memberships stored under that
    // key.
    click(form->BitBtnEmpDelete);
    EXPECT_TRUE(stored("employee", "EmpFirstName", "EmpKey", key).isEmpty());
    EXPECT_TRUE(stored("phone", "PhoneNum", "PhoneEmpKey", key).isEmpty());
    EXPECT_TRUE(stored("empgroup", "GroupKey", "EmpKey", key).isEmpty());
}

// A group picked twice for one employee is refused in words that say so, for an employee being edited and
// for one being added that has no name yet; the membership stays open to be put right.
TEST_F(EmployeeButtons, AMembershipAddedTwiceSaysTheEmployeeIsAlreadyAMember) {
    TDataMod &d = *DataMod;
    struct Case {
        bool adding;
        const char *box;
    } cases[] = {{false, "Anna Berg is already a member of Development."},
                 {true, "This employee is already a member of Development."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        if (c.adding) {
            click(form->BitBtnEmpInsert);
            form->TabbedNotebookEmp->setCurrentIndex(3);
            click(form->BitBtnEmpGroupInsert);
            // In the adding case, group 1 is posted once first, so the second pick of group 1
            // below is the duplicate; the employee has no name yet, hence "This employee".
            d.TableEmpGroupGroupKey->SetAsInteger(1);
            click(form->BitBtnEmpGroupPost);
        } else {
            ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
            click(form->BitBtnEmpEdit);
        }
        form->TabbedNotebookEmp->setCurrentIndex(3);
        click(form->BitBtnEmpGroupInsert);
        d.TableEmpGroupGroupKey->SetAsInteger(1);  // Development, picked in the box
        // The recorder starts just before the refused Post, so it holds only that one box.
        zt::ui::MessageBoxRecorder boxes;
        click(form->BitBtnEmpGroupPost);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.box);
        EXPECT_EQ(d.TableEmpGroup->State(), zt::db::dsInsert);
        // Both cancels end the open membership and the employee record, so the next case starts
        // from browse.
        click(form->BitBtnEmpGroupCancel);
        click(form->BitBtnEmpCancel);
    }
}

// The grid keys act as their buttons, and only while those are enabled.
TEST_F(EmployeeButtons, GridKeysActOnlyWhileTheirButtonIsEnabled) {
    TDataMod &d = *DataMod;
    QTest::keyClick(form->DBGridEmp, Qt::Key_F2);
    EXPECT_EQ(d.TableEmp->State(), dsEdit);
    click(form->BitBtnEmpCancel);
    QTest::keyClick(form->DBGridEmp, Qt::Key_Insert);
    EXPECT_TRUE(d.FAddingNew);
    click(form->BitBtnEmpCancel);
    EXPECT_FALSE(d.FAddingNew);

    // After the controls are updated for user key -1, none of Insert, Delete or F2 in the grid may
    // change anything: the state stays browse and the row count stays as counted before.
    d.FUserKey = -1;
    UpdateMainControls(false);
    const int rows = d.TableEmp->RecordCount();
    for (int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F2}) QTest::keyClick(form->DBGridEmp, Qt::Key(key));
    EXPECT_EQ(d.TableEmp->State(), dsBrowse);
    EXPECT_EQ(d.TableEmp->RecordCount(), rows);
}

}  // namespace
