// The type-ahead combo box: completion while typing at the end, exact matching otherwise.
#include "common/ACComboBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

// Kept in ascending order with a to z folded to capitals, as the searches below expect: "Berg,
// Anna" comes before "Bergmann, Bo" because ',' is lower than 'M'.
const QStringList kItems = {"admin", "Berg, Anna", "Bergmann, Bo", "Costa, Bruno"};

// The box's whole text, the part of it selected as the completed tail, and FoundIndex, the matched
// item or -1.
struct Typed {
    QString text, selected;
    int found;
};

Typed typeInto(TACComboBox &box, const std::function<void(QLineEdit *)> &keys) {
    keys(box.lineEdit());
    return {box.currentText(), box.lineEdit()->selectedText(), box.FoundIndex};
}

// Each case types into a fresh box, and the completed tail stays selected so the next key replaces
// it. For example, "b" shows "Berg, Anna" with "erg, Anna" selected. Then "bx" leaves "Bx", with
// the first letter in the item's case and no match.
TEST(TypeAheadComboBox, CompletesOnlyWhileTypingAtTheEnd) {
    struct Case {
        const char *what;
        std::function<void(QLineEdit *)> keys;
        Typed expected;
    } cases[] = {
        {"a first letter fills in the first item", [](QLineEdit *e) { QTest::keyClicks(e, "b"); },
         {"Berg, Anna", "erg, Anna", 1}},
        {"the next letters replace the tail and complete again", [](QLineEdit *e) { QTest::keyClicks(e, "bergm"); },
         {"Bergmann, Bo", "ann, Bo", 2}},
        {"other letter case completes to the item's own", [](QLineEdit *e) { QTest::keyClicks(e, "COS"); },
         {"Costa, Bruno", "ta, Bruno", 3}},
        {"a prefix no item has stays as typed", [](QLineEdit *e) { QTest::keyClicks(e, "bx"); }, {"Bx", "", -1}},
        {"backspace removes the tail and does not complete",
         [](QLineEdit *e) {
             // Backspace removes only the selected tail "erg, Anna" and leaves "B"; a deletion
             // does not complete again.
             QTest::keyClicks(e, "b");
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         {"B", "", -1}},
        {"backspace to an exact item finds it",
         [](QLineEdit *e) {
             // "admin," matches nothing; the backspace leaves exactly "admin", which is found as
             // item 0 although nothing is completed.
             QTest::keyClicks(e, "admin,");
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         {"admin", "", 0}},
        {"typing in the middle does not complete",
         [](QLineEdit *e) {
             // With the cursor at 0 the key goes in front of the text, so no completion is offered
             // and nothing matches.
             e->setText("Costa, Bruno");
             e->setCursorPosition(0);
             QTest::keyClicks(e, "x");
         },
         {"xCosta, Bruno", "", -1}},
    };
    for (const Case &c : cases) {
        TACComboBox box;
        box.addItems(kItems);
        // Empties the edit so the keys start from an empty line rather than from any text addItems
        // put there.
        box.setEditText(QString());
        const Typed got = typeInto(box, c.keys);
        EXPECT_EQ(got.text, c.expected.text) << c.what;
        EXPECT_EQ(got.selected, c.expected.selected) << c.what;
        EXPECT_EQ(got.found, c.expected.found) << c.what;
    }
}

TEST(TypeAheadComboBox, TextSetWithoutAKeyIsMatchedExactlyAndTellsTheOwner) {
    TACComboBox box;
    box.addItems(kItems);
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    // Set text is matched whole with a to z case ignored: "berg, anna" finds item 1 yet stays as
    // given.
    box.setEditText("berg, anna");
    EXPECT_EQ(box.FoundIndex, 1);
    EXPECT_EQ(box.currentText(), "berg, anna") << "no completion without a key";
    // When text is set, a mere prefix of an item is no match, so FoundIndex returns to -1.
    box.setEditText("Berg");
    EXPECT_EQ(box.FoundIndex, -1);
    box.Change();
    // Three calls: each setEditText reaches OnChange once, and Change() once more.
    EXPECT_EQ(changes, 3);

    TACComboBox empty;
    QTest::keyClicks(empty.lineEdit(), "a");
    EXPECT_EQ(empty.FoundIndex, -1);
    EXPECT_EQ(empty.currentText(), "a");
}

TEST(TypeAheadComboBox, QtsOwnCompletionAndInsertionAreOff) {
    TACComboBox box;
    box.addItems(kItems);
    EXPECT_EQ(box.completer(), nullptr);
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);
    box.setEditText(QString());
    QTest::keyClicks(box.lineEdit(), "zz");
    // The count stays the same: Enter adds no item for text that matches none.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box.count(), kItems.size()) << "Enter inserts nothing";
    EXPECT_EQ(box.currentText(), "zz");
}

TEST(TypeAheadComboBox, SearchesStopAtTheFirstGreaterItem) {
    struct Case {
        QStringList items;
        QString s;
        int prefix;
        bool equal;
        // For FindItem, the matching item, or where the search stopped: the first greater item, or
        // the item count.
        int index;
    } cases[] = {
        {kItems, "Berg, Anna", 1, true, 1},
        {kItems, "BERGMANN, BO", 2, true, 2},
        {kItems, "Baker, Al", -1, false, 1},
        {kItems, "Zorn, Zoe", -1, false, 4},
        {kItems, "a", 0, false, 0},
        {{"b", "a"}, "a", -1, false, 0},  // out of order: not found behind a greater item
        {{}, "a", -1, false, 0},
        // Only a-z fold: "a" counts as "A", while "_" (95) stays greater than "Z" (90).
        {{"AZ", "a_"}, "A_", 1, true, 1},
    };
    // Both searches walk the list in order and stop at the first item greater than s. So "Zorn,
    // Zoe" ends at 4, past the last item, and in {"b", "a"} the "a" behind "b" is never reached.
    for (const Case &c : cases) {
        EXPECT_EQ(TACComboBox::FindPrefix(c.items, c.s), c.prefix) << c.s.toStdString();
        int index = -1;
        EXPECT_EQ(TACComboBox::FindItem(c.items, index, c.s), c.equal) << c.s.toStdString();
        EXPECT_EQ(index, c.index) << c.s.toStdString();
    }
}


// Items that differ only in letter case name different accounts: the one the text matches letter for
// letter wins, typed or set; without such a one, the first of them, and the owner can count them.
TEST(TypeAheadComboBox, OfItemsDifferingOnlyInLetterCaseTheExactOneWins) {
    // Items 1 and 2 are equal once a to z case is ignored.
    const QStringList items = {"admin", "berg, ANNA", "Berg, Anna", "Costa, Bruno"};
    struct Case {
        const char *what;
        std::function<void(TACComboBox &)> enter;
        QString text;
        int found;
    } cases[] = {
        {"typed with a capital", [](TACComboBox &b) { QTest::keyClicks(b.lineEdit(), "Be"); }, "Berg, Anna", 2},
        {"typed in small letters", [](TACComboBox &b) { QTest::keyClicks(b.lineEdit(), "be"); }, "berg, ANNA", 1},
        {"typed whole", [](TACComboBox &b) { QTest::keyClicks(b.lineEdit(), "Berg, Anna"); }, "Berg, Anna", 2},
        {"set exactly", [](TACComboBox &b) { b.setEditText("Berg, Anna"); }, "Berg, Anna", 2},
        {"picked", [](TACComboBox &b) { b.setCurrentIndex(2); }, "Berg, Anna", 2},
        {"set in neither's letter case", [](TACComboBox &b) { b.setEditText("BERG, anna"); }, "BERG, anna", 1},
    };
    // Typed "Be" completes to item 2, whose own letters start with "Be", and "be" completes to
    // item 1. "BERG, anna" equals neither letter for letter, so item 1, the first of them, wins.
    for (const Case &c : cases) {
        TACComboBox box;
        box.addItems(items);
        box.setEditText(QString());
        c.enter(box);
        EXPECT_EQ(box.currentText(), c.text) << c.what;
        EXPECT_EQ(box.FoundIndex, c.found) << c.what;
    }
    // CountSameText counts the items equal to the text with a to z case ignored; "Berg" is only a
    // prefix, so it counts 0.
    EXPECT_EQ(TACComboBox::CountSameText(items, "BERG, anna"), 2);
    EXPECT_EQ(TACComboBox::CountSameText(items, "costa, bruno"), 1);
    EXPECT_EQ(TACComboBox::CountSameText(items, "Berg"), 0);
}

}  // namespace
