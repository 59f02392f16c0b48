#pragma once
// Picking an item of a status or phone-type box by the first letter typed.

#include <QChar>
#include <QStringList>

class QComboBox;

// Index of the first item whose first character is the key (a lower-case a-z counts as its capital),
// or -1.
int FindItemByFirstChar(const QStringList &items, QChar key);
int FindItemByFirstChar(const QComboBox *comboBox, QChar key);
