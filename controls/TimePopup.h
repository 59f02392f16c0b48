#pragma once
// The time edit's drop-down: hour, minute and, on a 12-hour clock, AM/PM, each a text cell with a spin box
// to its right, all painted on the window. Every step is written into the owner edit's Time at once; Esc
// gives the owner back the time it had at the opening; Enter, Esc, Alt+Up and a click outside hide it.

#include "controls/Popup.h"
#include "controls/TimeRules.h"

#include <array>

namespace zt::controls {

class TTimeEdit;

class TqdTimePopup : public TqdPopup {
    Q_OBJECT

public:
    explicit TqdTimePopup(TTimeEdit *owner);

    // The time to open with, handed over by the owner before Popup.
    void SetTime(TDateTime time) { time_ = time; }
    // Reads the 12- or 24-hour setting again, selects the hour, keeps the owner's time for Esc, and shows.
    void Popup();

    const TimeFields &Fields() const { return fields_; }
    const TimePopupGeometry &Geometry() const { return geometry_; }
    // Hover flags: hour up, hour down, minute up, minute down, AM/PM up, AM/PM down.
    bool IsHot(int arrow) const { return hot_[arrow]; }

protected:
    void RestoreOpeningValue() override;
    void PlainKey(int key) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TTimeEdit &owner() const;
    int fieldCount() const { return fields_.lastField + 1; }
    Rect arrowRect(int arrow) const;
    void SelectField(int field, bool force);
    void StepHour(bool up);
    void StepMinute(bool up);
    void ToggleAmPm();
    void ApplyTime();
    void ClearHot();
    void DrawField(QPainter &p, int field, int offset, int boldOffset);
    void DrawArrow(QPainter &p, int arrow);

    TimeFields fields_;
    TimePopupGeometry geometry_;
    std::array<bool, 6> hot_{};
    TDateTime time_ = 0;
    TDateTime originalTime_ = 0;
};

}  // namespace zt::controls
