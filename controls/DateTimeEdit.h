#pragma once
// The common base of the date and time edits: a read-only edit box whose value is picked in a popup that
// a drop-down button at its right edge opens. CanModify switches it between editable (black text,
// button enabled, popup opens) and read-only (grey text, button disabled, popup stays shut).

#include <QLineEdit>

class QToolButton;

namespace zt::controls {

// What the edit does with a key: open the popup and let the key through, let it through, or swallow it
// (the caret keys, which would only move an invisible cursor in the text).
enum class EditKeyAction { DropDownAndPass, Pass, Swallow };
EditKeyAction EditKeyRule(int key, Qt::KeyboardModifiers modifiers);

class TDateTimeEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool CanModify READ CanModify WRITE SetCanModify)

public:
    explicit TDateTimeEdit(QWidget *parent = nullptr);
    ~TDateTimeEdit() override;

    // The button's own enabled flag is the one place this lives; a disabled container leaves it alone.
    bool CanModify() const;
    void SetCanModify(bool value);

    // Opens the popup with the current value; does nothing while CanModify is false.
    virtual void DropDown() = 0;

    QToolButton *DropDownButton() const { return button_; }

signals:
    // A click on the text, before the popup opens.
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Focus goes back to the edit when its popup closes.
    void KeepFocusForPopup();

private:
    QRect clientRect() const;
    void SetEditRect();
    void Click();

    QToolButton *button_ = nullptr;
};

}  // namespace zt::controls
