#pragma once
// The read-only edit of a time of day: shows Time in the short time format and drops down the time popup.

#include "controls/DateTimeEdit.h"
#include "controls/PopupCommon.h"
#include "datetime/DateTime.h"

namespace zt::controls {

class TqdTimePopup;

class TTimeEdit : public TDateTimeEdit {
    Q_OBJECT

public:
    explicit TTimeEdit(QWidget *parent = nullptr);
    ~TTimeEdit() override;

    zt::datetime::TDateTime Time() const { return time_; }
    // Shows the value; fires OnTimeChanged only while the popup is shown, so values set from code never do.
    void SetTime(zt::datetime::TDateTime value);

    const NotifyEvent &OnTimeChanged() const { return onTimeChanged_; }
    void SetOnTimeChanged(NotifyEvent handler) { onTimeChanged_ = std::move(handler); }

    void DropDown() override;
    // True from the first drop-down on, shown or hidden.
    bool HasPopup() const { return popup_ != nullptr; }
    TqdTimePopup *TimePopup() const { return popup_; }

private:
    zt::datetime::TDateTime time_ = 0;
    NotifyEvent onTimeChanged_;
    TqdTimePopup *popup_ = nullptr;
};

}  // namespace zt::controls
