/*
 * Walks every descendant widget of a form that would be visible. It reports each one whose
 * geometry leaves its parent's rectangle, and each label, button, line edit or group box that is
 * smaller than its size hint needs.
 */
#include "WidgetTesting.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace zt::testing {

std::vector<std::string> ClippedControls(QWidget *form) {
    std::vector<std::string> clipped;
    auto name = [](const QWidget *w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
            .toStdString();
    };
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // isVisibleTo(form) skips controls hidden by themselves or by an ancestor below the form,
        // even while the form itself is not shown.
        if (!w->isVisibleTo(form)) continue;
        QWidget *parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry())) clipped.push_back(name(w) + " reaches outside its parent");
        const QSize hint = w->sizeHint();
        bool tooSmall = false;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A word-wrapped label is checked by the height its text needs at its current width.
            // For example, a label 100 pixels wide that needs 40 pixels of height but has 20 is
            // reported.
            tooSmall = label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                         : hint.width() > w->width() || hint.height() > w->height();
        } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)) {
            // Line edits are compared on height only, while buttons are compared on both height
            // and width.
            tooSmall = hint.height() > w->height() || (!qobject_cast<QLineEdit *>(w) && hint.width() > w->width());
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            // Group boxes are measured against their minimum size hint rather than their size
            // hint.
            tooSmall = box->minimumSizeHint().width() > w->width() || box->minimumSizeHint().height() > w->height();
        }
        if (tooSmall) clipped.push_back(name(w) + " is too small for its text");
    }
    return clipped;
}

}  // namespace zt::testing
