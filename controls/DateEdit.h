#pragma once
// The read-only edit of a date: shows Date in DateFormat (empty when it equals NullDate) and drops down
// the calendar, which holds the edit's blocked dates from one drop-down to the next.

#include "controls/DateTimeEdit.h"
#include "controls/PopupCommon.h"
#include "datetime/DateTime.h"

#include <QString>

namespace zt::controls {

class TqdCalendarPopup;

class TDateEdit : public TDateTimeEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);
    ~TDateEdit() override;

    zt::datetime::TDateTime Date() const { return date_; }
    // Shows the value; fires OnDateChanged only while the calendar is shown, so values set from code never do.
    void SetDate(zt::datetime::TDateTime value);
    QString DateFormat() const { return dateFormat_; }
    void SetDateFormat(const QString &format);
    zt::datetime::TDateTime NullDate() const { return nullDate_; }
    void SetNullDate(zt::datetime::TDateTime value);
    // Bit d - 1 blocks weekday d (1 = Sunday) in the calendar.
    int WorkDaysMask() const { return workDaysMask_; }
    void SetWorkDaysMask(int mask) { workDaysMask_ = mask; }

    const NotifyEvent &OnDateChanged() const { return onDateChanged_; }
    void SetOnDateChanged(NotifyEvent handler) { onDateChanged_ = std::move(handler); }

    void DropDown() override;
    // At most 40 blocked dates: true when the day is blocked afterwards, false when the list was full.
    bool AddHoliday(zt::datetime::TDateTime day);
    // True when the day was blocked.
    bool RemoveHoliday(zt::datetime::TDateTime day);

    TqdCalendarPopup *Calendar() const { return calendar_; }

private:
    void ShowText();

    zt::datetime::TDateTime date_ = 0;
    QString dateFormat_;
    zt::datetime::TDateTime nullDate_ = 0;
    int workDaysMask_ = 0;
    NotifyEvent onDateChanged_;
    TqdCalendarPopup *calendar_ = nullptr;
};

}  // namespace zt::controls
