#pragma once
// TACComboBox: an editable combo box that completes what is typed from its own item list. Typing at the
// end of the text that begins an item fills in the whole item with the untyped tail selected; deleting
// never completes. FoundIndex tells the owner which item the text matches (-1 for none); of items that
// differ only in letter case, the one the text matches letter for letter wins. The items must
// be in ascending order without regard to letter case; FindItem gives the place to insert one.
//
// Qt's own completer and its insertion of the typed text on Enter are off: only these rules act.

#include "ui/Events.h"

#include <QComboBox>
#include <QStringList>

class TACComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TACComboBox(QWidget *parent = nullptr);

    int FoundIndex = -1;
    // After every change of the text, once FoundIndex follows it.
    zt::ui::TNotifyEvent OnChange;

    // The first item whose first Length(prefix) characters equal the prefix, or -1; the search ends at
    // the first item that compares greater.
    static int FindPrefix(const QStringList &items, const QString &prefix);
    int FindPrefix(const QString &prefix) const { return FindPrefix(itemTexts(), prefix); }
    // True when an item equals s, index at it; else false with index at the first greater item (or the
    // item count).
    static bool FindItem(const QStringList &items, int &index, const QString &s);
    bool FindItem(int &index, const QString &s) const { return FindItem(itemTexts(), index, s); }
    // How many items equal s without regard to letter case.
    static int CountSameText(const QStringList &items, const QString &s);
    int CountSameText(const QString &s) const { return CountSameText(itemTexts(), s); }
    // The change step: FoundIndex follows the text (completing it after a typed key), then OnChange.
    void Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QStringList itemTexts() const;

    int lastKey_ = 0;
    bool changing_ = false;
};
