#pragma once
// Standard controls that the forms need beyond plain Qt widgets: buttons with the form's default and
// cancel roles and a modal result, radio groups, bevels; the tag and the grey text of read-only
// controls. Labels focus their control through QLabel::setBuddy ("&Name" makes Alt+N the accelerator).

#include "ui/Events.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace zt::ui {

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString &caption, QWidget *parent = nullptr);

    // Enter anywhere on the form clicks the default button (unless another button has the focus),
    // Esc clicks the cancel button.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    // A click gives the form this modal result before OnClick runs.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    TNotifyEvent OnClick;

private:
    void clicked();

    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
};

// A group box of radio buttons, one per item; ItemIndex -1 when none is checked. Focusing the group
// focuses its checked button.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption, QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

    TNotifyEvent OnClick;

private:
    void updateFocusProxy();

    std::vector<QRadioButton *> buttons_;
};

enum class TBevelShape { Box, TopLine, BottomLine };
enum class TBevelStyle { Lowered, Raised };

class TBevel : public QFrame {
    Q_OBJECT
public:
    TBevel(TBevelShape shape, TBevelStyle style, QWidget *parent = nullptr);
};

// The tag of a control (0 when none was set).
int Tag(const QObject *control);
void SetTag(QObject *control, int tag);

// Text in the normal window text colour, or grey as for a control that cannot be changed.
enum class TTextColor { WindowText, GrayText };
void SetTextColor(QWidget *control, TTextColor color);
TTextColor TextColor(const QWidget *control);

// Two-part hints, "Cut|Cuts the selection": the short part is the tooltip, the long part goes to the
// application's hint (the status line). A hint without a bar is both.
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);
void SetHint(QWidget *control, const QString &hint);
void SetHint(QAction *item, const QString &hint);

}  // namespace zt::ui
