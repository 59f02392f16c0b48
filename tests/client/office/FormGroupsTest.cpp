// The Groups dialog over the board window, on both backends: insert, rename, delete and the close query
// with the group tabs that follow them, who may change groups, and a group delete that either removes a
// group with all its memberships or changes nothing.

#include "OfficeDialogsFixture.h"

#include "board/BoardView.h"
#include "office/FormGroups.h"
#include "settings/AppSettings.h"

#include <QTest>
#include <functional>
#include <iostream>
#include <sstream>

using namespace zt::db;
using zt::testing::OnNextModal;

namespace zt::testing {
namespace {

using Groups = std::vector<std::pair<int, QString>>;
using Memberships = std::vector<std::pair<int, int>>;  // (group, employee)

const Groups kSeededGroups{{1, "Sales"}, {2, "Support"}};
const Memberships kSeededMemberships{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 4}};

TTable &groups() { return *DataMod->TableGroupName; }

template <typename BackendT>
class GroupsDialog : public OfficeDialogsTest<BackendT> {
protected:
    void run(std::function<void(TFormGroup &)> steps) {
        OnNextModal<TFormGroup>([steps](TFormGroup &d) {
            steps(d);
            // A step that failed fatally leaves the dialog open: end it, so that the test fails, not hangs.
            if (::testing::Test::HasFatalFailure()) {
                if (DataMod->TableGroupName->State() != dsBrowse) DataMod->TableGroupName->Cancel();
                d.ButtonClose->click();
            }
        });
        ShowGroupForm(this->form);
        QApplication::processEvents();
    }
    static bool findGroup(const QString &name) { return DataMod->TableGroupName->FindKey({name}); }
    // The board's view: its group and presence, and the rows it shows.
    QString viewGroup() const { return this->form->FGroup; }
    void selectTab(const QString &name) {
        const int i = this->tabs().indexOf(name);
        ASSERT_GE(i, 0) << name.toStdString();
        this->form->TabControlEmpList->setCurrentIndex(i);
        ASSERT_EQ(viewGroup(), name);
    }
};
TYPED_TEST_SUITE(GroupsDialog, BothBackends, BackendName);

// Each committed change shows in the tabs at once, in the table's order.
TYPED_TEST(GroupsDialog, InsertRenameDeleteAndCancelFollowTheTabs) {
    struct Case {
        const char *what;
        std::function<void(TFormGroup &)> steps;
        Groups stored;
        QStringList tabs;
        int grpNext;  // the master's counter afterwards
    };
    const Case cases[] = {
        {"insert posted",
         [](TFormGroup &d) {
             d.BitBtnGroupInsert->click();
             EXPECT_EQ(d.ActiveControl(), d.DBEditGroup);
             EXPECT_FALSE(d.DBEditGroup->ReadOnly());
             EXPECT_FALSE(d.DBGridGroup->isEnabled());
             DataMod->TableGroupNameGroupName->SetAsString("Admin");
             d.BitBtnGroupPost->click();
         },
         {{1, "Sales"}, {2, "Support"}, {3, "Admin"}}, {"All", "Admin", "Sales", "Support"}, 4},
        {"insert cancelled: its key is used up",
         [](TFormGroup &d) {
             d.BitBtnGroupInsert->click();
             DataMod->TableGroupNameGroupName->SetAsString("Admin");
             d.BitBtnGroupCancel->click();
         },
         kSeededGroups, {"All", "Sales", "Support"}, 4},
        {"rename",
         [](TFormGroup &d) {
             ASSERT_TRUE(TestFixture::findGroup("Support"));
             d.BitBtnGroupEdit->click();
             DataMod->TableGroupNameGroupName->SetAsString("Field");
             d.BitBtnGroupPost->click();
         },
         {{1, "Sales"}, {2, "Field"}}, {"All", "Field", "Sales"}, 3},
        {"rename cancelled",
         [](TFormGroup &d) {
             ASSERT_TRUE(TestFixture::findGroup("Support"));
             d.BitBtnGroupEdit->click();
             DataMod->TableGroupNameGroupName->SetAsString("Field");
             d.BitBtnGroupCancel->click();
         },
         kSeededGroups, {"All", "Sales", "Support"}, 3},
        {"delete",
         [](TFormGroup &d) {
             ASSERT_TRUE(TestFixture::findGroup("Sales"));
             d.BitBtnGroupDelete->click();
         },
         {{2, "Support"}}, {"All", "Support"}, 3},
        {"a refresh shows another client's group",
         [this](TFormGroup &d) {
             auto other = this->connect();
             auto t = this->openTable(*other, kGroupTable);
             t->Append();
             t->FieldByName("GroupName")->SetAsString("Elsewhere");
             t->FieldByName("GroupKey")->SetAsInteger(9);
             t->Post();
             d.BitBtnGroupRefresh->click();
         },
         {{1, "Sales"}, {2, "Support"}, {9, "Elsewhere"}}, {"All", "Elsewhere", "Sales", "Support"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->openBoard();
        ASSERT_EQ(this->tabs(), (QStringList{"All", "Sales", "Support"}));
        bool ran = false;
        this->run([&](TFormGroup &d) {
            ran = true;
            c.steps(d);
            EXPECT_EQ(groups().State(), dsBrowse);
            EXPECT_EQ(this->tabs(), c.tabs) << "the tabs follow before the dialog closes";
            d.ButtonClose->click();
        });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(FormGroup.form);
        EXPECT_TRUE(this->boxes.shown().empty());
        EXPECT_EQ(this->storedGroups(), c.stored);
        EXPECT_EQ(this->tabs(), c.tabs);
        EXPECT_EQ(this->storedGrpNext(), c.grpNext);
        EXPECT_TRUE(this->otherClientTakesTheMaster());
        this->closeBoard();
        // A fresh office for the next case.
        this->restart();
    }
}

// A renamed group whose tab was selected leaves the board on All; the memberships show the new name.
TYPED_TEST(GroupsDialog, RenamingTheSelectedGroupSelectsAll) {
    this->openBoard();
    for (DataMod->TableEmp->First(); DataMod->TableEmpEmpKey->AsInteger() != 1;) DataMod->TableEmp->Next();
    this->selectTab("Support");
    this->run([&](TFormGroup &d) {
        ASSERT_TRUE(TestFixture::findGroup("Support"));
        d.BitBtnGroupEdit->click();
        DataMod->TableGroupNameGroupName->SetAsString("Field");
        d.BitBtnGroupPost->click();
        d.ButtonClose->click();
    });
    EXPECT_EQ(this->viewGroup(), "All");
    EXPECT_EQ(this->form->TabControlEmpList->currentIndex(), 0);
    EXPECT_EQ(this->tabs(), (QStringList{"All", "Field", "Sales"}));
    // The current employee's memberships show the new name.
    QStringList names;
    for (DataMod->TableEmpGroup->First(); !DataMod->TableEmpGroup->Eof(); DataMod->TableEmpGroup->Next())
        names << DataMod->TableEmpGroupGroupName->AsString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Field", "Sales"}));
}

// Closing with an insert or edit open asks; OK closes, gives the change up and rebuilds the tabs, Cancel
// keeps the dialog open as it was.
TYPED_TEST(GroupsDialog, TheCloseQueryGuardsAPendingInsertOrEdit) {
    struct Case {
        bool insert;
        int answer;
        const char *question;
    } cases[] = {
        {true, zt::ui::IDOK, "New Group record will be lost."},
        {true, zt::ui::IDCANCEL, "New Group record will be lost."},
        {false, zt::ui::IDOK, "Changes to Group record will be lost."},
        {false, zt::ui::IDCANCEL, "Changes to Group record will be lost."},
    };
    this->openBoard();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.insert ? "insert " : "edit ") + (c.answer == zt::ui::IDOK ? "OK" : "Cancel"));
        this->boxes.clear();
        this->boxes.answerNext(c.answer);
        this->run([&](TFormGroup &d) {
            if (c.insert) {
                d.BitBtnGroupInsert->click();
            } else {
                ASSERT_TRUE(TestFixture::findGroup("Sales"));
                d.BitBtnGroupEdit->click();
            }
            DataMod->TableGroupNameGroupName->SetAsString("Pending");
            const DataSetState state = groups().State();
            d.Close();
            // The question comes once this step is over.
            if (c.answer == zt::ui::IDCANCEL) QTimer::singleShot(0, &d, [&d, state] {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(groups().State(), state);
                EXPECT_FALSE(d.DBEditGroup->ReadOnly());
                d.BitBtnGroupCancel->click();
                d.ButtonClose->click();
            });
        });
        ASSERT_FALSE(this->boxes.shown().empty());
        EXPECT_EQ(this->boxes.shown().front().text, c.question);
        EXPECT_EQ(this->boxes.shown().front().flags,
                  zt::ui::MB_OKCANCEL | zt::ui::MB_ICONEXCLAMATION | zt::ui::MB_DEFBUTTON2);
        EXPECT_EQ(groups().State(), dsBrowse);
        EXPECT_EQ(this->storedGroups(), kSeededGroups);
        EXPECT_EQ(this->tabs(), (QStringList{"All", "Sales", "Support"}));
        // An edit given up lets go of the group's lock.
        auto other = this->connect();
        auto t = this->openTable(*other, kGroupTable, "Primary");
        ASSERT_TRUE(t->FindKey({"Sales"}));
        EXPECT_NO_THROW(t->Edit());
        t->Cancel();
    }
}

// The grid keys act exactly while their buttons are enabled: for the administrator with no employee edit
// open.
TYPED_TEST(GroupsDialog, TheGridKeysActOnlyWhileTheirButtonsAreEnabled) {
    struct Case {
        const char *what;
        int user;
        bool employeeEditOpen;
        bool allowed;
    } cases[] = {
        {"administrator", 0, false, true},
        {"employee", 3, false, false},
        {"administrator during an employee edit", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->openBoard(c.user);
        if (c.employeeEditOpen) {
            DataMod->TableEmp->Edit();
            UpdateMainControls(true);
        }
        this->run([&](TFormGroup &d) {
            EXPECT_EQ(d.BitBtnGroupInsert->isEnabled(), c.allowed);
            EXPECT_EQ(d.BitBtnGroupDelete->isEnabled(), c.allowed);
            EXPECT_EQ(d.BitBtnGroupEdit->isEnabled(), c.allowed);
            EXPECT_TRUE(d.BitBtnGroupRefresh->isEnabled());
            EXPECT_TRUE(d.DBEditGroup->ReadOnly());
            ASSERT_TRUE(TestFixture::findGroup("Support"));
            QTest::keyClick(d.DBGridGroup, Qt::Key_F2);
            EXPECT_EQ(groups().State(), c.allowed ? dsEdit : dsBrowse);
            if (c.allowed) d.BitBtnGroupCancel->click();
            QTest::keyClick(d.DBGridGroup, Qt::Key_Insert);
            EXPECT_EQ(groups().State(), c.allowed ? dsInsert : dsBrowse);
            if (c.allowed) d.BitBtnGroupCancel->click();
            ASSERT_TRUE(TestFixture::findGroup("Support"));
            QTest::keyClick(d.DBGridGroup, Qt::Key_Delete);
            EXPECT_EQ(TestFixture::findGroup("Support"), !c.allowed);
            d.ButtonClose->click();
        });
        EXPECT_EQ(this->storedGroups(), (c.allowed ? Groups{{1, "Sales"}} : kSeededGroups));
        if (c.employeeEditOpen) {
            DataMod->TableEmp->Cancel();
            UpdateMainControls(false);
        }
        this->closeBoard();
        this->restart();
    }
}

// The list is one stop of the dialog's tab order: Tab goes on to Close and round the buttons back to it,
// Shift+Tab to the name box, and only the arrows move the group.
TYPED_TEST(GroupsDialog, TabLeavesTheListForTheButtonsAndTheArrowsMoveTheGroup) {
    this->openBoard();
    this->run([&](TFormGroup &d) {
        ASSERT_TRUE(TestFixture::findGroup("Sales"));
        d.DBGridGroup->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(d.DBGridGroup, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.ButtonClose);
        QList<QWidget *> stops;
        for (int i = 0; i < 20 && QApplication::focusWidget() != d.DBGridGroup; ++i) {
            stops << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(QApplication::focusWidget(), d.DBGridGroup) << "Tab comes round to the list";
        EXPECT_TRUE(stops.contains(d.BitBtnGroupRefresh)) << "and passes Refresh";
        EXPECT_EQ(groups().FieldByName("GroupName")->AsString(), "Sales") << "Tab keeps the group";
        QTest::keyClick(d.DBGridGroup, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.DBEditGroup);
        d.DBGridGroup->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(d.DBGridGroup, Qt::Key_Down);
        EXPECT_EQ(groups().FieldByName("GroupName")->AsString(), "Support");
        d.ButtonClose->click();
    });
}

// Two groups that share members: the deleted group's memberships go, every other stays; the board shows
// all groups and presences and its tabs lose the group.
TYPED_TEST(GroupsDialog, AGroupDeleteRemovesItsMembershipsOnly) {
    this->openBoard();
    this->selectTab("Sales");
    this->form->SetView("Sales", "Here", this->form->FSortOrder, false);
    ASSERT_TRUE(DataMod->TableGroupName->FindKey({"Sales"}));
    DeleteGroup();
    EXPECT_EQ(this->storedGroups(), (Groups{{2, "Support"}}));
    EXPECT_EQ(this->storedMemberships(), (Memberships{{2, 1}, {2, 2}, {2, 4}}));
    EXPECT_EQ(this->tabs(), (QStringList{"All", "Support"}));
    EXPECT_EQ(this->viewGroup(), "All");
    EXPECT_EQ(DataMod->FStatusFilter, "All");
    EXPECT_EQ(DataMod->TableEmp->ShownRecordCount(), 4);
    EXPECT_EQ(DataMod->TableMaster->State(), dsBrowse);
    EXPECT_TRUE(this->otherClientTakesTheMaster());
    // The current employee's memberships show what is stored.
    for (DataMod->TableEmp->First(); DataMod->TableEmpEmpKey->AsInteger() != 3;) DataMod->TableEmp->Next();
    EXPECT_EQ(DataMod->TableEmpGroup->RecordCount(), 0);
}

// A delete that fails at any step after the lock changes nothing stored, lets go of the master lock and
// leaves the tabs as they were; the error travels on.
TYPED_TEST(GroupsDialog, AFailedGroupDeleteChangesNothing) {
    struct Case {
        const char *what;
        // Arranges the failure; what it returns is held until the delete is over.
        std::function<std::unique_ptr<TTable>(TDatabase &other)> arrange;
        bool masterHeldElsewhere;
    };
    const Case cases[] = {
        {"the group row refused after its memberships went",
         [](TDatabase &) {
             groups().BeforeDelete = [](TTable &) { throw DatabaseError("refused"); };
             return std::unique_ptr<TTable>();
         },
         false},
        {"the last membership held by another client",
         [this](TDatabase &other) {
             auto t = this->openTable(other, kEmpGroupTable, "groupemp");
             EXPECT_TRUE(t->FindKey({1, 3}));
             t->Edit();
             return t;
         },
         false},
        {"the group held by another client",
         [this](TDatabase &other) {
             auto t = this->openTable(other, kGroupTable, "Primary");
             EXPECT_TRUE(t->FindKey({"Sales"}));
             t->Edit();
             return t;
         },
         false},
        {"the master held by another client",
         [this](TDatabase &other) {
             auto t = this->openTable(other, kMasterTable);
             t->Edit();
             return t;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->openBoard();
        auto other = this->connect();
        auto held = c.arrange(*other);
        ASSERT_TRUE(groups().FindKey({"Sales"}));
        EXPECT_THROW(DeleteGroup(), std::exception);
        groups().BeforeDelete = nullptr;
        EXPECT_EQ(this->storedGroups(), kSeededGroups);
        EXPECT_EQ(this->storedMemberships(), kSeededMemberships);
        EXPECT_EQ(groups().State(), dsBrowse);
        EXPECT_EQ(groups().RecordCount(), 2) << "the table shows what is stored";
        EXPECT_EQ(this->tabs(), (QStringList{"All", "Sales", "Support"}));
        EXPECT_EQ(DataMod->TableMaster->State(), dsBrowse);
        if (held) held->Cancel();
        held.reset();
        EXPECT_TRUE(this->otherClientTakesTheMaster()) << "the master lock is let go";
        // Tried again without the failure, the delete goes through.
        ASSERT_TRUE(groups().FindKey({"Sales"}));
        DeleteGroup();
        EXPECT_EQ(this->storedMemberships(), (Memberships{{2, 1}, {2, 2}, {2, 4}}));
        EXPECT_EQ(this->tabs(), (QStringList{"All", "Support"}));
        other.reset();
        this->closeBoard();
        this->restart();
    }
}

// A name another group has is refused in the program's words, on an insert and on a rename; the layer's
// own text goes to standard error, once for each.
TYPED_TEST(GroupsDialog, ANameAnotherGroupHasIsRefusedInTheProgramsWords) {
    this->openBoard();
    std::stringstream err;
    std::streambuf *const cerr = std::cerr.rdbuf(err.rdbuf());
    this->run([](TFormGroup &d) {
        d.BitBtnGroupInsert->click();
        DataMod->TableGroupNameGroupName->SetAsString("Sales");
        d.BitBtnGroupPost->click();
        EXPECT_EQ(groups().State(), dsInsert) << "the insert stays open to be put right";
        d.BitBtnGroupCancel->click();
        ASSERT_TRUE(TestFixture::findGroup("Support"));
        d.BitBtnGroupEdit->click();
        DataMod->TableGroupNameGroupName->SetAsString("Sales");
        d.BitBtnGroupPost->click();
        EXPECT_EQ(groups().State(), dsEdit);
        d.BitBtnGroupCancel->click();
        d.ButtonClose->click();
    });
    std::cerr.rdbuf(cerr);
    QStringList texts;
    for (const auto &box : this->boxes.shown()) texts << box.text;
    EXPECT_EQ(texts, QStringList(2, QStringLiteral("A group named \"Sales\" already exists.")));
    const QString said = QString::fromStdString(err.str());
    EXPECT_EQ(said.count(QStringLiteral("zentary: Table group already has a record with the same GroupName.\n")), 2)
        << said.toStdString();
}

// The dialog opens again with the size it had when it was closed, whichever size that was.
TYPED_TEST(GroupsDialog, KeepsItsSize) {
    this->openBoard();
    this->template expectKeepsItsSize<TFormGroup>([this](auto steps) { this->run(steps); }, QStringLiteral("Group"));
}

}  // namespace
}  // namespace zt::testing
