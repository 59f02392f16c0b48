#pragma once
// The base of the time and the calendar popups: a frameless popup window over its edit, in the popup
// font, that hides when it loses activation. Alt+Up and Enter hide it, Esc hides it after the edit got
// back the value it had at the opening; the other keys without Shift, Ctrl, Alt or Meta go to the popup.

#include "controls/PopupCommon.h"

#include <QWidget>

namespace zt::controls {

class TqdPopup : public QWidget {
    Q_OBJECT

public:
    explicit TqdPopup(QWidget *edit);

protected:
    // The cell measures of the popup font.
    CellMetrics Metrics() const { return metrics_; }
    // Sizes the popup, places it under its edit and shows it.
    void Open(QSize size);
    // Esc: the edit gets back the value it had when the popup opened.
    virtual void RestoreOpeningValue() = 0;
    // A key pressed without Shift, Ctrl, Alt or Meta, other than Enter and Esc.
    virtual void PlainKey(int key) = 0;

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CellMetrics metrics_;
};

}  // namespace zt::controls
