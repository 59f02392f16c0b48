/*
 * Checks the data-aware controls, the text and tag helpers, and the up-down control against tables
 * on a SQLite file in a temporary directory. The fixture creates a group table and a person table
 * with seed rows. It describes their fields on two TTable objects and joins people to groups
 * through a lookup field. It then binds a TDataSource to people with auto edit off. Each test
 * builds controls on the fixture's form and points them at that source and a field. It then moves
 * the table's cursor, switches it between browse, edit and closed, and types or clicks with QTest.
 * It checks that the control shows the current field, and that the field changes only when the
 * table is being edited and the control is not read-only.
 */
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"
#include "ui/Timers.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Table.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <memory>

using namespace zt::ui;
using namespace zt::db;

namespace {

// A table of people (each in a group, looked up in a second table) on a throwaway SQLite file.
class DataControls : public ::testing::Test {
protected:
    // Creates both tables with their seed rows in the database file, then describes the same
    // fields on the TTable objects. Groups is opened before people, whose lookup field reads it.
    void SetUp() override {
        ConnectionParams params;
        params.sqlitePath = dir.path() + QStringLiteral("/controls.db");
        db.Open(params);
        // The Primary index orders groups by name. Sales (key 2) therefore comes before Support
        // (key 1), which is the order the lookup combo box lists.
        db.EnsureTable({QStringLiteral("grp"),
                        {{QStringLiteral("GroupKey"), FieldType::Integer, 0}, {QStringLiteral("GroupName"), FieldType::String, 12}},
                        {{QStringLiteral("Primary"), {QStringLiteral("GroupName")}}}},
                       {{{"GroupKey", 1}, {"GroupName", "Support"}}, {{"GroupKey", 2}, {"GroupName", "Sales"}}});
        // The ByName index makes Ann the first record and Bob the second. Name's size of 8 becomes
        // the edit's maxLength.
        db.EnsureTable({QStringLiteral("person"),
                        {{QStringLiteral("Name"), FieldType::String, 8},
                         {QStringLiteral("Status"), FieldType::String, 7},
                         {QStringLiteral("Away"), FieldType::Boolean, 0},
                         {QStringLiteral("Notes"), FieldType::Memo, 0},
                         {QStringLiteral("GroupKey"), FieldType::Integer, 0}},
                        {{QStringLiteral("ByName"), {QStringLiteral("Name")}}}},
                       {{{"Name", "Ann"}, {"Status", "In"}, {"Away", false}, {"Notes", "first"}, {"GroupKey", 2}},
                        {{"Name", "Bob"}, {"Status", "Idle"}, {"Away", true}, {"Notes", ""}, {"GroupKey", 1}}});
        groups = std::make_unique<TTable>(&db);
        groups->SetTableName(QStringLiteral("grp"));
        groups->SetIndexName(QStringLiteral("Primary"));
        groups->SetReadOnly(true);
        groups->AddField(QStringLiteral("GroupKey"), FieldType::Integer);
        groups->AddField(QStringLiteral("GroupName"), FieldType::String, 12);
        people = std::make_unique<TTable>(&db);
        people->SetTableName(QStringLiteral("person"));
        people->SetIndexName(QStringLiteral("ByName"));
        TField *name = people->AddField(QStringLiteral("Name"), FieldType::String, 8);
        // The label "Who" becomes the grid's first column title, and the width of 12 characters
        // becomes that column's pixel width.
        name->SetDisplayLabel(QStringLiteral("Who"));
        name->SetDisplayWidth(12);
        // A width of 4 characters is narrower than the title "Status", which is the case the grid
        // test uses to check that a column widens to its title.
        people->AddField(QStringLiteral("Status"), FieldType::String, 7)->SetDisplayWidth(4);
        // Hiding Away, Notes and GroupKey leaves three grid columns: Name, Status and the lookup
        // field.
        people->AddField(QStringLiteral("Away"), FieldType::Boolean)->SetVisible(false);
        people->AddField(QStringLiteral("Notes"), FieldType::Memo)->SetVisible(false);
        people->AddField(QStringLiteral("GroupKey"), FieldType::Integer)->SetVisible(false);
        // The lookup field matches GroupKey values in the two tables and shows the group's
        // GroupName under the title "Group". Ann (key 2) shows Sales and Bob (key 1) shows
        // Support.
        people->AddLookupField(QStringLiteral("GroupName"), FieldType::String, 12, groups.get(),
                               QStringLiteral("GroupKey"), QStringLiteral("GroupKey"), QStringLiteral("GroupName"))
            ->SetDisplayLabel(QStringLiteral("Group"));
        source.SetDataSet(people.get());
        // With auto edit off, typing in browse state is refused until a test turns auto edit on.
        source.SetAutoEdit(false);
        groups->Open();
        people->Open();
    }

    // Members are destroyed in reverse order. The form and its controls go first, then the source,
    // the tables, the database, and last the directory that holds the file.
    QTemporaryDir dir;
    TDatabase db;
    std::unique_ptr<TTable> groups, people;
    TDataSource source;
    TForm form{nullptr};
};

TEST_F(DataControls, AnEditShowsItsFieldAndTakesTypingOnlyWhenTheRecordMayChange) {
    auto *edit = new TDBEdit(&form);
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("Name"));
    auto *other = new QLineEdit(&form);
    other->move(0, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(edit->text(), "Ann");
    // The limit comes from the Name field's size of 8.
    EXPECT_EQ(edit->maxLength(), 8);
    people->Next();
    EXPECT_EQ(edit->text(), "Bob") << "follows the current record";

    BeepRecorder beeps;
    edit->setFocus();
    QTest::keyClicks(edit, "x");
    // The text stays "Bob" and the table stays in browse state, so the keystroke was thrown away.
    EXPECT_EQ(edit->text(), "Bob") << "browse state without auto edit refuses typing";
    EXPECT_EQ(people->State(), dsBrowse);

    // With auto edit on, the first keystroke puts the table into edit state and is then accepted.
    source.SetAutoEdit(true);
    edit->selectAll();
    QTest::keyClicks(edit, "Bea");
    EXPECT_EQ(people->State(), dsEdit) << "typing put the table into edit state";
    other->setFocus();  // leaving the edit writes the field
    // The field takes the typed text only when the edit loses focus, and the table stays in edit
    // state until it is posted.
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Bea");
    people->Post();

    // The edit's own read-only switch refuses typing even while the table is in edit state.
    edit->SetReadOnly(true);
    people->Edit();
    edit->setFocus();
    QTest::keyClicks(edit, "z");
    EXPECT_EQ(edit->text(), "Bea") << "the control's own read-only switch holds in edit state";
    edit->SetReadOnly(false);
    QTest::keyClicks(edit, "z");
    // Esc puts the field's value back into the edit, undoing the "z" typed since focus arrived.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Bea") << "Esc takes the typing back";
    people->Cancel();
}

// The check box writes its field as soon as it is clicked in edit state, while the memo's text
// reaches the field when the record is posted. In browse state a click is undone and the field
// keeps its value.
TEST_F(DataControls, AMemoAndACheckBoxWriteTheirFieldsInEditStateOnly) {
    auto *memo = new TDBMemo(&form);
    memo->SetDataSource(&source);
    memo->SetDataField(QStringLiteral("Notes"));
    auto *check = new TDBCheckBox(QStringLiteral("Away"), &form);
    check->SetDataSource(&source);
    check->SetDataField(QStringLiteral("Away"));
    check->move(0, 120);
    form.show();
    EXPECT_EQ(memo->toPlainText(), "first");
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_FALSE(check->isChecked()) << "a click in browse state changes nothing";
    EXPECT_FALSE(people->FieldByName("Away")->AsBoolean());

    people->Edit();
    check->click();
    EXPECT_TRUE(people->FieldByName("Away")->AsBoolean());
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Return inserts a line break in the memo, which is why the posted notes read "first\nsecond".
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "second");
    people->Post();  // posting takes what the controls hold
    EXPECT_EQ(people->FieldByName("Notes")->AsString(), "first\nsecond");
    EXPECT_TRUE(people->FieldByName("Away")->AsBoolean());
}

// A field value that is not among the items leaves no item selected. A choice made in browse state
// is undone, while in edit state it writes its text and calls OnChange once.
TEST_F(DataControls, AComboBoxSelectsTheFieldsItemAndWritesTheItemChosen) {
    auto *combo = new TDBComboBox(&form);
    combo->SetItems({"In", "Home", "Lunch"});
    combo->SetDataSource(&source);
    combo->SetDataField(QStringLiteral("Status"));
    int changes = 0;
    combo->OnChange = [&](QObject *) { ++changes; };
    form.show();
    EXPECT_EQ(combo->currentText(), "In");
    people->Next();
    // Bob's status "Idle" matches no item, so the index is -1.
    EXPECT_EQ(combo->currentIndex(), -1) << "Idle is not among the items";

    // Emitting activated acts as the user picking item 1 ("Home").
    Q_EMIT combo->activated(1);
    EXPECT_EQ(combo->currentIndex(), -1) << "a choice in browse state is taken back";
    EXPECT_EQ(people->FieldByName("Status")->AsString(), "Idle");
    people->Edit();
    Q_EMIT combo->activated(2);
    EXPECT_EQ(people->FieldByName("Status")->AsString(), "Lunch");
    // Only the accepted choice of "Lunch" counts as a change, because the choice undone in browse
    // state did not call OnChange.
    EXPECT_EQ(changes, 1);

    combo->SetReadOnly(true);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(people->FieldByName("Status")->AsString(), "Lunch") << "read-only: keys do not choose";
    combo->showPopup();
    // While read-only, the combo box does not open its list, so no item can be picked there
    // either.
    EXPECT_FALSE(combo->view()->isVisible());
    // Adding "Idle" to the items lets Cancel, which restores Bob's stored status, show as a real
    // item.
    combo->SetItems({"In", "Home", "Lunch", "Idle"});
    people->Cancel();
    EXPECT_EQ(combo->currentText(), "Idle") << "cancel shows the stored value again";
}

// The list comes from the group table in its index order. Picking a name writes that group's key
// into the person's key field, and the lookup field follows.
TEST_F(DataControls, ALookupComboBoxListsTheLookupTableAndWritesTheKey) {
    auto *lookup = new TDBLookupComboBox(&form);
    lookup->SetDataSource(&source);
    lookup->SetDataField(QStringLiteral("GroupName"));
    form.show();
    ASSERT_EQ(lookup->count(), 2);
    EXPECT_EQ(lookup->itemText(0), "Sales") << "in the lookup table's order";
    EXPECT_EQ(lookup->currentText(), "Sales");
    people->Next();
    EXPECT_EQ(lookup->currentText(), "Support");

    people->Edit();
    int dropDowns = 0;
    // OnDropDown runs when the popup opens, so a change it makes to DropDownRows is already in
    // place for that opening.
    lookup->OnDropDown = [&](QObject *) {
        ++dropDowns;
        lookup->SetDropDownRows(2);
    };
    lookup->showPopup();
    EXPECT_EQ(dropDowns, 1);
    EXPECT_EQ(lookup->DropDownRows(), 2);
    lookup->hidePopup();
    Q_EMIT lookup->activated(0);
    // Bob had key 1 (Support). Picking item 0, Sales, writes key 2, and the lookup field then
    // shows Sales.
    EXPECT_EQ(people->FieldByName("GroupKey")->AsInteger(), 2);
    EXPECT_EQ(people->FieldByName("GroupName")->AsString(), "Sales");
    people->Cancel();
}

// The grid shows one column per visible field, titled by its display label and sized from its
// display width. It moves with the table's current record in both directions and reports each key
// to OnKeyDown before acting on it. Once the table is closed, the grid has no rows or columns.
TEST_F(DataControls, AGridShowsTheVisibleFieldsAndFollowsTheCurrentRecord) {
    auto *grid = new TDBGrid(&form);
    grid->resize(400, 200);
    grid->SetDataSource(&source);
    form.resize(420, 220);
    form.show();
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Who");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Status");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Group");
    EXPECT_EQ(model->rowCount(), 2);
    // Row 1 is Bob and column 2 is the lookup field, so the cell shows Support.
    EXPECT_EQ(model->index(1, 2).data().toString(), "Support");
    EXPECT_EQ(grid->columnWidth(0), grid->PixelsForChars(12));
    // Four characters do not hold the title "Status": the column widens to its title.
    EXPECT_GT(grid->columnWidth(1), grid->PixelsForChars(4));
    EXPECT_GE(grid->columnWidth(1), grid->horizontalHeader()->fontMetrics().horizontalAdvance("Status"));
    // Editing cells and selecting single cells are both off, so the grid works only as a row
    // picker.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    people->Next();
    EXPECT_EQ(grid->currentIndex().row(), 1) << "the grid follows the table";
    grid->setCurrentIndex(model->index(0, 1));
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Ann") << "and the table the grid";
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, {}));

    // A column width in pixels goes back to the field as characters: setting PixelsForChars(9)
    // gives a display width of 9.
    grid->horizontalHeader()->resizeSection(1, grid->PixelsForChars(9));
    EXPECT_EQ(people->FieldByName("Status")->DisplayWidth(), 9) << "a resized column gives its field the width";

    std::vector<int> keys;
    // The key is passed by reference. Setting it to 0 swallows the key, so the grid does not act
    // on it.
    grid->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        if (key == Qt::Key_Down) key = 0;
    };
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Ann") << "a swallowed key does not move";
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Bob");
    // Values are recorded before the handler clears Down. Ctrl+End also reports the Control press
    // as a key of its own.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Control, Qt::Key_End})) << "every key is told, unchanged";

    people->Close();
    // A closed table gives the model no columns and no rows.
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_EQ(model->rowCount(), 0);
}

// A read-only whole-row grid is one stop of the tab order: Tab and Shift+Tab leave it for the controls
// beside it and keep the row, the arrows move between rows.
TEST_F(DataControls, TabLeavesAGridAndTheArrowsMoveItsRow) {
    // The layout's order of before, grid and after is also the tab order the cases rely on.
    auto *layout = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    auto *grid = new TDBGrid(&form);
    auto *after = new QPushButton(QStringLiteral("Close"), &form);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->SetDataSource(&source);
    form.show();
    // Makes the form the active window and then waits for it, so focus moves made by keys take
    // effect.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget *focus;
        const char *row;
    } cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, after, "Ann"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, before, "Ann"},
        {"Down", Qt::Key_Down, Qt::NoModifier, grid, "Bob"},
        {"Right", Qt::Key_Right, Qt::NoModifier, grid, "Ann"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts at the first record with the grid focused, so the cases do not depend
        // on each other.
        people->First();
        grid->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
        EXPECT_EQ(people->FieldByName("Name")->AsString(), c.row);
    }
    people->Last();
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Ann") << "Up goes to the row above";
}

// A control with no tag set reads as 0. Gray text makes the active text colour equal the standard
// palette's disabled text colour, and window text restores the standard active colour.
TEST(EditableLook, GreyTextTagsAndReadOnlySwitches) {
    TForm form(nullptr);
    auto *edit = new QLineEdit(&form);
    SetTag(edit, 1);
    EXPECT_EQ(Tag(edit), 1);
    EXPECT_EQ(Tag(&form), 0);
    const QPalette standard = QApplication::palette(edit);
    SetTextColor(edit, TTextColor::GrayText);
    EXPECT_EQ(TextColor(edit), TTextColor::GrayText);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), standard.color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(edit->palette().color(QPalette::Active, QPalette::Text), standard.color(QPalette::Active, QPalette::Text));
    SetTextColor(edit, TTextColor::WindowText);
    EXPECT_EQ(TextColor(edit), TTextColor::WindowText);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), standard.color(QPalette::Active, QPalette::Text));
}

// The position stays within 5 to 45 and moves in steps of 5, and the associated edit always shows
// it. Changes made from code do not call OnClick, steps by mouse or by arrow keys in the edit do,
// and nothing steps while the control is disabled.
TEST(UpDown, StepsWithinItsRangeAndShowsThePositionInItsEdit) {
    TForm form(nullptr);
    auto *layout = new QHBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    edit->setReadOnly(true);
    auto *updown = new TUpDown(&form);
    updown->SetRange(5, 45);
    updown->SetIncrement(5);
    updown->SetAssociate(edit);
    layout->addWidget(edit);
    int clicks = 0;
    updown->OnClick = [&](QObject *) { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Before any position is set, the edit shows the range's lower end.
    EXPECT_EQ(edit->text(), "5");
    updown->SetPosition(90);
    // 90 lies above the range, so the position is held at 45.
    EXPECT_EQ(updown->Position(), 45);
    EXPECT_EQ(edit->text(), "45");
    EXPECT_EQ(clicks, 0) << "set from code";

    QTest::mouseClick(updown, Qt::LeftButton, {}, updown->ArrowCenter(1));
    EXPECT_EQ(clicks, 0) << "at the top nothing moves";
    QTest::mouseClick(updown, Qt::LeftButton, {}, updown->ArrowCenter(-1));
    EXPECT_EQ(edit->text(), "40");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(updown->Position(), 35) << "arrow keys in the read-only edit step too";
    // Two steps reached the handler: the down click (45 to 40) and the Down key (40 to 35). The
    // refused up click at 45 did not.
    EXPECT_EQ(clicks, 2);
    updown->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::mouseClick(updown, Qt::LeftButton, {}, updown->ArrowCenter(1));
    EXPECT_EQ(updown->Position(), 35);
}

// A click on an arrow, where the arrow is painted inside the field, steps the number under every style
// the toolkit ships: styles differ in how they place the arrows of a field whose corner is not theirs.
TEST(UpDown, AClickOnAnArrowStepsUnderEveryStyle) {
    const QStringList styles = QStyleFactory::keys();
    ASSERT_TRUE(styles.contains(QStringLiteral("Fusion"), Qt::CaseInsensitive)) << "the default style";
    ASSERT_GE(styles.size(), 2) << "a second style to compare with";
    for (const QString &name : styles) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_NE(style, nullptr);
        TForm form(nullptr);
        // The style is declared before the form, so it is destroyed after the form and its
        // controls, which use it until then.
        form.setStyle(style.get());
        auto *layout = new QHBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        edit->setReadOnly(true);
        edit->setStyle(style.get());
        layout->addWidget(edit);
        auto *updown = new TUpDown(&form);
        updown->setStyle(style.get());
        updown->SetRange(5, 45);
        updown->SetIncrement(5);
        updown->SetPosition(10);
        updown->SetAssociate(edit);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The arrows' place in the field: the upper and the lower half of the control at its right end.
        const QRect arrows = updown->geometry();
        ASSERT_GT(arrows.left(), edit->width() / 2);
        // A quarter of the height from the top falls in the up arrow's half, and a quarter from
        // the bottom falls in the down arrow's half.
        const QPoint up(arrows.center().x(), arrows.top() + arrows.height() / 4);
        const QPoint down(arrows.center().x(), arrows.bottom() - arrows.height() / 4);
        // Through the window, as the pointer's clicks arrive: the control under the point gets them.
        auto click = [&](QPoint at) { QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, edit->mapTo(&form, at)); };
        click(up);
        EXPECT_EQ(updown->Position(), 15) << "up";
        click(down);
        click(down);
        // From 15, two steps down of 5 reach the lower end, 5.
        EXPECT_EQ(updown->Position(), 5) << "down";
        EXPECT_EQ(edit->text(), "5");
        click(down);
        EXPECT_EQ(updown->Position(), 5) << "the bottom stops it";
    }
}

// The arrows sit inside their edit's field, at its right, as a spin box's do: the pair is one field of
// the edit's height, and the number is never written under the arrows.
TEST(UpDown, LooksLikeASpinBoxWithItsEdit) {
    TForm form(nullptr);
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *updown = new TUpDown(&form);
    updown->SetAssociate(edit);
    layout->addWidget(edit);
    QSpinBox spin(&form);
    layout->addWidget(&spin);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // SetAssociate moves the control into the edit.
    EXPECT_EQ(updown->parentWidget(), edit);
    EXPECT_TRUE(updown->isVisible());
    EXPECT_TRUE(edit->rect().contains(updown->geometry())) << "inside the field";
    EXPECT_GT(updown->x(), edit->width() / 2) << "at its right";
    EXPECT_LE(std::abs(edit->height() - spin.height()), 1) << "a spin box's height";
    // The edit's right text margin covers at least the width from the arrows' left edge to the
    // field's right edge.
    EXPECT_GE(edit->textMargins().right(), edit->width() - updown->x()) << "no text under the arrows";
    // Up above down, each in its half of the field.
    EXPECT_LT(updown->mapTo(edit, updown->ArrowCenter(1)).y(), edit->height() / 2);
    EXPECT_GT(updown->mapTo(edit, updown->ArrowCenter(-1)).y(), edit->height() / 2);
}

}  // namespace
