#include "controls/TimeEdit.h"

#include "controls/TimePopup.h"
#include "datetime/DateFormat.h"

namespace zt::controls {

using namespace zt::datetime;

TTimeEdit::TTimeEdit(QWidget *parent) : TDateTimeEdit(parent) { SetTime(Now()); }

TTimeEdit::~TTimeEdit() {
    // Gone before the edit, so that it never calls back into a half-destroyed owner.
    delete popup_;
    popup_ = nullptr;
}

void TTimeEdit::SetTime(TDateTime value) {
    time_ = value;
    setText(FormatDateTime(QStringLiteral("t"), value));
    if (popup_ && popup_->isVisible()) zt::ui::Fire(onTimeChanged_, this);
}

void TTimeEdit::DropDown() {
    if (!CanModify()) return;
    if (!popup_) popup_ = new TqdTimePopup(this);
    popup_->SetTime(time_);
    KeepFocusForPopup();
    popup_->Popup();
}

}  // namespace zt::controls
