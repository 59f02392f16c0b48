// The phones and memberships of the record panel across employees, on the real board window and both
// backends, clicked as an administrator does: a row still open when the employee's record ends, or when
// the board moves to another employee, is ended with it and never lands under another employee's key.
#include "AccountsFixture.h"

#include "board/BoardView.h"
#include "board/ControlRules.h"
#include "data/EmployeeEdit.h"
#include "ui/DataControls.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <functional>

using zt::db::dsBrowse;
using zt::db::dsEdit;
using zt::db::TTable;

namespace {

constexpr int kAnna = 1, kBruno = 2;

void click(QWidget *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
void type(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
// A click on the employee's row of the board.
void clickOnBoard(TMainForm &win, int key) {
    TTable &emp = *DataMod->TableEmp;
    for (int i = 0; i < emp.ShownRecordCount(); ++i) {
        if (emp.ValueAt(i, *DataMod->TableEmpEmpKey).toInt() != key) continue;
        zt::ui::TDBGrid &grid = *win.DBGridEmp;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(i, 0)).center());
        ASSERT_EQ(DataMod->TableEmpEmpKey->AsInteger(), key);
        return;
    }
    FAIL() << "no row of employee " << key;
}

template <typename BackendT>
class EmployeeDetails : public zt::testing::AccountsTest<BackendT> {
protected:
    // Beside the office of the fixture: a second group, Support, with Bruno in it and an office phone of
    // his own; the administrator logged on, Anna's row current.
    void SetUp() override {
        zt::testing::AccountsTest<BackendT>::SetUp();
        if (this->HasFatalFailure()) return;
        addRow(kGroupTable, {{"GroupName", "Support"}, {"GroupKey", 2}});
        addRow(kEmpGroupTable, {{"EmpKey", kBruno}, {"GroupKey", 2}});
        addRow(kPhoneTable, {{"PhoneEmpKey", kBruno}, {"PhoneType", "Office"}, {"PhoneNum", "202"}});
        DataMod->TableGroupName->Refresh();
        DataMod->TableEmp->Refresh();
        win().BuildGroupTabs(false, true);
        DataMod->FUserKey = 0;
        DataMod->FUserName = QStringLiteral("admin");
        UpdateMainControls(false);
        ASSERT_TRUE(DataMod->TableEmp->FindKey({"Anna", "Berg"}));
        annasPhones = stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna);
    }
    void TearDown() override {
        if (DataMod) CancelPendingDetails();
        zt::testing::AccountsTest<BackendT>::TearDown();
    }
    TMainForm &win() { return *this->form; }

    void addRow(const QString &table, const std::vector<std::pair<QString, QVariant>> &values) {
        TTable t(this->database.get());
        t.SetTableName(table);
        for (const zt::db::ColumnDef &c : this->database->tableDef(table)->columns) t.AddField(c.name, c.type, c.size);
        t.Open();
        t.Append();
        for (const auto &[name, value] : values) t.FieldByName(name)->SetValue(value);
        t.Post();
    }
    // The stored values of one column of the rows whose key column holds the key, read as another client would.
    QStringList stored(const QString &table, const QString &column, const QString &keyColumn, int key) {
        auto other = this->connect();
        const zt::db::TableDef *def = this->database->tableDef(table);
        other->DefineTable(*def);
        TTable t(other.get());
        t.SetTableName(table);
        for (const zt::db::ColumnDef &c : def->columns) t.AddField(c.name, c.type, c.size);
        t.Open();
        QStringList values;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(keyColumn)->AsInteger() == key) values << t.FieldByName(column)->AsString();
        values.sort();
        return values;
    }
    // What the record panel's lists show now.
    static QStringList shown(const TTable &table, const char *field) {
        QStringList values;
        for (int i = 0; i < table.ShownRecordCount(); ++i) values << table.TextAt(i, *table.FieldByName(field));
        values.sort();
        return values;
    }

    // Edit, a number typed into a new phone (or a new membership), and the employee's Post, not the row's.
    void leaveANewRowOpenAtThePost(bool membership) {
        click(win().BitBtnEmpEdit);
        if (membership) {
            win().TabbedNotebookEmp->setCurrentIndex(3);
            click(win().BitBtnEmpGroupInsert);
        } else {
            win().TabbedNotebookEmp->setCurrentIndex(1);
            click(win().BitBtnPhoneInsert);
            type(win().DBEditNumber, "4711");
        }
        ASSERT_TRUE(win().BitBtnEmpPost->isEnabled());
        click(win().BitBtnEmpPost);
    }

    QStringList annasPhones;
};
TYPED_TEST_SUITE(EmployeeDetails, zt::testing::BothBackends, zt::testing::BackendName);

// The order of the clicks: Edit on Anna, a new phone or membership, the employee's Post; then Bruno on the
// board, and his Edit and Cancel or his Delete.
TYPED_TEST(EmployeeDetails, ARowOpenAtThePostIsStoredForHerAndBrunoKeepsHisOwn) {
    struct Case {
        const char *what;
        bool membership, deleteBruno;
    };
    const Case cases[] = {
        {"phone, then Bruno's edit and cancel", false, false},
        {"phone, then Bruno's delete", false, true},
        {"membership, then Bruno's edit and cancel", true, false},
        {"membership, then Bruno's delete", true, true},
    };
    TDataMod &d = *DataMod;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
        const QStringList phones = this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna);
        const QStringList groups = this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kAnna);
        const QStringList brunosPhones = this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kBruno);
        const QStringList brunosGroups = this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kBruno);
        this->leaveANewRowOpenAtThePost(c.membership);
        EXPECT_EQ(d.TableEmp->State(), dsBrowse);
        EXPECT_EQ(PendingDetail(), nullptr);
        QStringList annasPhones = phones, annasGroups = groups;
        if (c.membership) annasGroups = QStringList{"1", "2"};
        else annasPhones = QStringList(phones) << "4711";
        annasPhones.sort();
        EXPECT_EQ(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna), annasPhones);
        EXPECT_EQ(this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kAnna), annasGroups);

        clickOnBoard(this->win(), kBruno);
        if (c.deleteBruno) {
            click(this->win().BitBtnEmpDelete);
            EXPECT_TRUE(this->stored(kEmployeeTable, "EmpKey", "EmpKey", kBruno).isEmpty());
            EXPECT_TRUE(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kBruno).isEmpty());
            EXPECT_TRUE(this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kBruno).isEmpty());
        } else {
            click(this->win().BitBtnEmpEdit);
            EXPECT_EQ(this->shown(*d.TablePhone, "PhoneNum"), brunosPhones);
            EXPECT_EQ(this->shown(*d.TableEmpGroup, "GroupName"), QStringList{"Support"});
            click(this->win().BitBtnEmpCancel);
            EXPECT_EQ(d.TableEmp->State(), dsBrowse);
            EXPECT_EQ(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kBruno), brunosPhones);
            EXPECT_EQ(this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kBruno), brunosGroups);
        }
        EXPECT_EQ(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna), annasPhones);
        EXPECT_EQ(this->stored(kEmpGroupTable, "GroupKey", "EmpKey", kAnna), annasGroups);
        if (c.deleteBruno) break;  // the cases after it need Bruno
    }
}

// File > Exit after the employee's Post: the number typed into the new phone is there at the next start,
// and nothing had to be asked.
TYPED_TEST(EmployeeDetails, ExitAfterThePostKeepsTheTypedNumber) {
    this->leaveANewRowOpenAtThePost(false);
    this->boxes.clear();
    this->win().FileExitItem->trigger();
    EXPECT_FALSE(this->win().isVisible());
    EXPECT_TRUE(this->boxes.shown().empty());
    QStringList phones = QStringList(this->annasPhones) << "4711";
    phones.sort();
    EXPECT_EQ(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna), phones);
}

// A phone left open outside an edit, however it came about, is ended before the board moves to another
// employee by any of its ways: stored under Anna's key, and the record panel then shows the new current
// employee's rows.
TYPED_TEST(EmployeeDetails, EveryMoveOfTheBoardEndsAnOpenPhoneFirst) {
    struct Case {
        const char *what;
        std::function<void(TMainForm &)> move;
    };
    const Case cases[] = {
        {"a click on the board", [](TMainForm &w) { clickOnBoard(w, kBruno); }},
        {"the Down key in the board", [](TMainForm &w) { QTest::keyClick(w.DBGridEmp, Qt::Key_Down); }},
        {"Go-to", [](TMainForm &w) { type(w.EditGoTo, "Cl"); }},
        {"a group tab", [](TMainForm &w) {
             QTabBar &tabs = *w.TabControlEmpList;
             for (int i = 0; i < tabs.count(); ++i)
                 if (tabs.tabText(i) == "Support") tabs.setCurrentIndex(i);
         }},
        {"the view", [](TMainForm &w) { w.SetView(kAllGroups, "Not Here", w.FSortOrder, false); }},
    };
    TDataMod &d = *DataMod;
    int number = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->win().SetView(kAllGroups, "All", this->win().FSortOrder, false);
        ASSERT_TRUE(d.TableEmp->FindKey({"Anna", "Berg"}));
        this->win().DBGridEmp->setFocus();
        d.TablePhone->Insert();
        const QString typed = QString::number(++number);
        d.TablePhonePhoneNum->SetAsString(typed);
        c.move(this->win());
        ASSERT_NE(d.TableEmpEmpKey->AsInteger(), kAnna) << "the board moved";
        EXPECT_EQ(d.TablePhone->State(), dsBrowse);
        EXPECT_TRUE(this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", kAnna).contains(typed));
        EXPECT_EQ(this->shown(*d.TablePhone, "PhoneNum"),
                  this->stored(kPhoneTable, "PhoneNum", "PhoneEmpKey", d.TableEmpEmpKey->AsInteger()));
    }
}

}  // namespace
