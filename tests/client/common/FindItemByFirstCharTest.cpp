/*
 * Checks FindItemByFirstChar, which returns the index of the first item, from a string list or a
 * combo box, whose first character equals the key with only a to z case folded, or -1 when there
 * is none.
 */
#include "common/FindItemByFirstChar.h"
#include "data/InsertDefaults.h"
#include "status/StatusRules.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

TEST(FindItemByFirstChar, FirstItemWithThatLetter) {
    struct Case {
        const QStringList *items;
        char key;
        int expected;
    } cases[] = {
        {&kStatusNames, 'b', 3},  {&kStatusNames, 'B', 3},  {&kStatusNames, 'x', -1},
        {&kStatusNames, 'I', 0},  {&kStatusNames, 'i', 0},  // "In", never "Idle"
        {&kStatusNames, 'n', 7},  {&kStatusNames, 'd', 5},  {&kStatusNames, '1', -1},
        {&kStatusNames, ' ', -1}, {&kPhoneTypes, 'h', 3},   {&kPhoneTypes, 'm', 2},
    };
    for (const Case &c : cases) EXPECT_EQ(FindItemByFirstChar(*c.items, QChar(c.key)), c.expected) << c.key;

    // 'é' and '1' match exactly, but 'ä' misses "Ärger", because the two differ only outside a to
    // z.
    const QStringList odd = {"", "élan", "1st", "Ärger"};
    EXPECT_EQ(FindItemByFirstChar(odd, QChar(u'é')), 1);
    EXPECT_EQ(FindItemByFirstChar(odd, QChar(u'1')), 2);
    EXPECT_EQ(FindItemByFirstChar(odd, QChar(u'ä')), -1) << "only a to z change case";
}

TEST(FindItemByFirstChar, ReadsTheItemsOfAComboBox) {
    QComboBox box;
    box.addItems(kStatusNames.mid(0, 6));
    // Only the first six names are loaded, so 'n', found at 7 in the full list, is absent here.
    EXPECT_EQ(FindItemByFirstChar(&box, QChar('o')), 4);
    EXPECT_EQ(FindItemByFirstChar(&box, QChar('n')), -1);
}

}  // namespace
