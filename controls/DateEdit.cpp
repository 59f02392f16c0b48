/*
 * Keeps a date and its text in step and hands the date, weekday mask and holidays to its calendar
 * popup, which writes picks back through SetDate.
 */
#include "controls/DateEdit.h"

#include "controls/CalendarPopup.h"
#include "datetime/DateFormat.h"

namespace zt::controls {

using namespace zt::datetime;

TDateEdit::TDateEdit(QWidget *parent) : TDateTimeEdit(parent), calendar_(new TqdCalendarPopup(this)) {
    // The calendar exists but is hidden, so this fires no change event.
    SetDate(Now());
    SetDateFormat(QStringLiteral("ddddd"));
}

TDateEdit::~TDateEdit() {
    // Gone before the edit, so that it never calls back into a half-destroyed owner.
    delete calendar_;
    calendar_ = nullptr;
}

void TDateEdit::ShowText() { setText(date_ == nullDate_ ? QString() : FormatDateTime(dateFormat_, date_)); }

void TDateEdit::SetDate(TDateTime value) {
    date_ = value;
    ShowText();
    if (calendar_ && calendar_->isVisible()) zt::ui::Fire(onDateChanged_, this);
}

void TDateEdit::SetDateFormat(const QString &format) {
    dateFormat_ = format;
    // A null date shows empty text whatever the format.
    if (date_ != nullDate_) ShowText();
}

void TDateEdit::SetNullDate(TDateTime value) {
    nullDate_ = value;
    ShowText();
}

void TDateEdit::DropDown() {
    if (!CanModify()) return;
    // Must precede Popup, which reads the date from the calendar.
    calendar_->SetDate(date_);
    calendar_->SetWorkDaysMask(workDaysMask_);
    KeepFocusForPopup();
    calendar_->Popup();
}

bool TDateEdit::AddHoliday(TDateTime day) { return calendar_->AddHoliday(day); }
bool TDateEdit::RemoveHoliday(TDateTime day) { return calendar_->RemoveHoliday(day); }

}  // namespace zt::controls
