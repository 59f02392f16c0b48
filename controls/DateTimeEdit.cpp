/*
 * Builds the read-only edit with its drop-down button. The button and Alt+Down call the subclass's
 * DropDown, a left click on the text emits clicked and then drops down, and caret keys are
 * swallowed. The button's enabled state is CanModify, and the layout steps check button_ because
 * the destructor clears it.
 */
#include "controls/DateTimeEdit.h"

#include "controls/PopupCommon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace zt::controls {

namespace {

bool IsCaretKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

EditKeyAction EditKeyRule(int key, Qt::KeyboardModifiers modifiers) {
    // Only Alt on its own counts: Alt+Down opens the popup and other Alt keys pass, while caret
    // keys are swallowed whatever other modifiers are held.
    if (ShiftState(modifiers) == Qt::AltModifier) {
        return key == Qt::Key_Down ? EditKeyAction::DropDownAndPass : EditKeyAction::Pass;
    }
    return IsCaretKey(key) ? EditKeyAction::Swallow : EditKeyAction::Pass;
}

TDateTimeEdit::TDateTimeEdit(QWidget *parent) : QLineEdit(parent) {
    button_ = new QToolButton(this);
    // As wide as a scroll bar; NoFocus keeps keyboard focus in the edit.
    button_->setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    connect(button_, &QToolButton::clicked, this, [this] { DropDown(); });
    button_->show();
    // The text is never typed, so no text cursor.
    setCursor(Qt::ArrowCursor);
    setReadOnly(true);
    SetCanModify(true);
}

TDateTimeEdit::~TDateTimeEdit() {
    delete button_;
    button_ = nullptr;  // late resize and focus events find no button
}

bool TDateTimeEdit::CanModify() const { return button_->isEnabledTo(this); }

void TDateTimeEdit::SetCanModify(bool value) {
    const QPalette app = QApplication::palette(this);
    QPalette p = palette();
    // The colour comes from the application palette, its disabled grey when not modifiable, and is
    // set for both active and inactive windows.
    const QColor text = value ? app.color(QPalette::Active, QPalette::Text) : app.color(QPalette::Disabled, QPalette::Text);
    p.setColor(QPalette::Active, QPalette::Text, text);
    p.setColor(QPalette::Inactive, QPalette::Text, text);
    setPalette(p);
    button_->setEnabled(value);
    SetEditRect();
}

QRect TDateTimeEdit::clientRect() const {
    // The area inside the frame, where the button sits.
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    return rect().adjusted(frame, frame, -frame, -frame);
}

void TDateTimeEdit::SetEditRect() {
    if (!button_) return;
    // The right margin keeps the text from running under the button, plus 2 pixels.
    setTextMargins(0, 0, button_->width() + 2, 0);
}

void TDateTimeEdit::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    if (!button_) return;
    const QRect client = clientRect();
    // Flush with the inner right edge and the full inner height.
    button_->setGeometry(client.right() + 1 - button_->width(), client.top(), button_->width(), client.height());
    SetEditRect();
}

void TDateTimeEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    selectAll();
    if (button_) button_->update();
}

void TDateTimeEdit::keyPressEvent(QKeyEvent *event) {
    switch (EditKeyRule(event->key(), event->modifiers())) {
    case EditKeyAction::DropDownAndPass:
        DropDown();
        QLineEdit::keyPressEvent(event);
        // The key has done its work here: a scroll area around the edit must not scroll with it.
        event->accept();
        break;
    case EditKeyAction::Pass:
        QLineEdit::keyPressEvent(event);
        break;
    case EditKeyAction::Swallow:
        event->accept();
        break;
    }
}

void TDateTimeEdit::mouseReleaseEvent(QMouseEvent *event) {
    QLineEdit::mouseReleaseEvent(event);
    // Only a release still inside the edit counts as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TDateTimeEdit::Click() {
    emit clicked();
    DropDown();
    // When the popup cannot open, the click just selects the text.
    if (!CanModify()) selectAll();
}

void TDateTimeEdit::KeepFocusForPopup() { setFocus(Qt::PopupFocusReason); }

}  // namespace zt::controls
