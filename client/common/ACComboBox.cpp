#include "common/ACComboBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// The platform's plain case-blind order: a-z count as A-Z, every other character by its code.
char16_t folded(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

int compareFolded(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = folded(a.at(i)), y = folded(b.at(i));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The found item, or one that differs from it only in letter case and matches the text (as its beginning,
// or whole) letter for letter: such items name different accounts, and the one typed or set is meant.
int preferExact(const QStringList &items, int found, const QString &text, bool prefix) {
    for (int i = found; i >= 0 && i < items.size() && compareFolded(items[i], items[found]) == 0; ++i)
        if (prefix ? items[i].startsWith(text) : items[i] == text) return i;
    return found;
}

}  // namespace

TACComboBox::TACComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setDuplicatesEnabled(true);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { zt::ui::Guarded(this, [this] { Change(); }); });
}

int TACComboBox::CountSameText(const QStringList &items, const QString &s) {
    return int(std::count_if(items.begin(), items.end(), [&](const QString &item) { return compareFolded(item, s) == 0; }));
}

QStringList TACComboBox::itemTexts() const {
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

int TACComboBox::FindPrefix(const QStringList &items, const QString &prefix) {
    for (int i = 0; i < items.size(); ++i) {
        const int c = compareFolded(QStringView(items[i]).left(prefix.size()), prefix);
        if (c == 0) return i;
        if (c > 0) return -1;
    }
    return -1;
}

bool TACComboBox::FindItem(const QStringList &items, int &index, const QString &s) {
    for (index = 0; index < items.size(); ++index) {
        const int c = compareFolded(items[index], s);
        if (c == 0) return true;
        if (c > 0) return false;
    }
    return false;
}

void TACComboBox::Change() {
    if (changing_) return;
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    if (lastKey_ != 0 && lastKey_ != Qt::Key_Delete && lastKey_ != Qt::Key_Backspace &&
        edit->cursorPosition() == text.size() && !edit->hasSelectedText()) {
        FoundIndex = preferExact(itemTexts(), FindPrefix(text), text, true);
        if (FoundIndex >= 0) {
            changing_ = true;
            const int start = edit->cursorPosition();
            const QString item = itemText(FoundIndex);
            edit->setText(item);
            edit->setSelection(start, int(item.size()) - start);
            changing_ = false;
        }
    } else {
        int index = 0;
        FoundIndex = FindItem(index, text) ? preferExact(itemTexts(), index, text, false) : -1;
    }
    lastKey_ = 0;
    if (OnChange) OnChange(this);
}

bool TACComboBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress)
        lastKey_ = static_cast<QKeyEvent *>(event)->key();
    return QComboBox::eventFilter(watched, event);
}

void TACComboBox::keyPressEvent(QKeyEvent *event) {
    lastKey_ = event->key();
    QComboBox::keyPressEvent(event);
}

void TACComboBox::focusInEvent(QFocusEvent *event) {
    QComboBox::focusInEvent(event);
    // As the desktop's combo box does, the box that gets the focus selects its text, so that typing
    // replaces it; a click places the caret instead, and coming back from its list or a menu keeps what was.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
        lineEdit()->selectAll();
}
