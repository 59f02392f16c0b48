/*
 * A frameless popup child of its edit. It uses the popup font, and its cell metrics are measured
 * once at construction. Open sizes, places and shows it. The key handler either hides it itself or
 * passes Esc and plain keys to the subclass through RestoreOpeningValue and PlainKey.
 */
#include "controls/Popup.h"

#include <QKeyEvent>

namespace zt::controls {

TqdPopup::TqdPopup(QWidget *edit) : QWidget(edit, Qt::Popup | Qt::FramelessWindowHint) {
    setFont(PopupFont());
    metrics_ = CellMetricsFor(font());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TqdPopup::Open(QSize size) {
    setFixedSize(size);
    PlacePopup(*this, *parentWidget());
    update();
}

bool TqdPopup::event(QEvent *event) {
    // Losing activation hides the popup with the value of the last step.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) hide();
    return QWidget::event(event);
}

void TqdPopup::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers shift = ShiftState(event->modifiers());
    const int key = event->key();
    if (shift == Qt::AltModifier && key == Qt::Key_Up) {
        hide();
    } else if (shift == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: hide(); break;
        case Qt::Key_Escape:
            RestoreOpeningValue();
            hide();
            break;
        default: PlainKey(key); break;
        }
    }
    // Reached in every branch, including keys held with other modifiers, which the popup itself
    // ignores.
    QWidget::keyPressEvent(event);
}

}  // namespace zt::controls
