/*
 * Finds an item by its first character, matching case exactly after the key is folded. The combo
 * box form copies the box's item texts and searches those.
 */
#include "common/FindItemByFirstChar.h"

#include <QComboBox>

int FindItemByFirstChar(const QStringList &items, QChar key) {
    // Only a-z is folded, and items are never folded: with items "away" and "Busy", key 'a'
    // becomes 'A' and gives -1.
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z')) key = QChar(key.unicode() - 'a' + 'A');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].isEmpty() && items[i].front() == key) return int(i);
    }
    return -1;
}

int FindItemByFirstChar(const QComboBox *comboBox, QChar key) {
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i) items << comboBox->itemText(i);
    return FindItemByFirstChar(items, key);
}
