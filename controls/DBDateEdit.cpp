#include "controls/DBDateEdit.h"

#include "controls/CalendarPopup.h"
#include "db/Field.h"

namespace zt::controls {

TDBDateEdit::TDBDateEdit(QWidget *parent)
    : TDateEdit(parent),
      FieldLink(this, [this] { return Calendar()->isVisible(); },
                // A null field reads as 0, the default null date, so it shows as empty text as well.
                [this](zt::db::TField *field) { SetDate(field ? field->AsDateTime() : NullDate()); }) {
    SetOnDateChanged([this](QObject *) { UpdateData(Date()); });
    DataChange();
}

}  // namespace zt::controls
