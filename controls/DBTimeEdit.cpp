#include "controls/DBTimeEdit.h"

#include "controls/TimePopup.h"
#include "db/Field.h"

namespace zt::controls {

TDBTimeEdit::TDBTimeEdit(QWidget *parent)
    : TTimeEdit(parent),
      FieldLink(this, [this] { return HasPopup() && TimePopup()->isVisible(); },
                [this](zt::db::TField *field) {
                    // A null field reads as 0, midnight. Without a field the value is kept; only the text goes.
                    if (field) {
                        SetTime(field->AsDateTime());
                    } else {
                        clear();
                    }
                }) {
    SetOnTimeChanged([this](QObject *) { UpdateData(Time()); });
    DataChange();
}

}  // namespace zt::controls
