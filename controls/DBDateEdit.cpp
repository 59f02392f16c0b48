#include "DBDateEdit.h"

#include "CalendarPopup.h"
#include "db/Field.h"

namespace zt::controls {

TDBDateEdit::TDBDateEdit(QWidget *parent)
    : TDateEdit(parent),
      link_([this] { return Calendar()->isVisible(); },
            // A null field reads as 0, the default null date, so it shows as empty text as well.
            [this](zt::db::TField *field) { SetDate(field ? field->AsDateTime() : NullDate()); }) {
    SetOnDateChanged([this](QObject *) { link_.UpdateData(Date()); });
    link_.DataChange();
}

}  // namespace zt::controls
