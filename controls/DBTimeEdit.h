#pragma once
// A time edit bound to one field: shows the field of the current record and, while its popup is shown,
// writes every step into the field at once.

#include "controls/FieldLink.h"
#include "controls/TimeEdit.h"

namespace zt::controls {

class TDBTimeEdit : public TTimeEdit, public FieldLink {
    Q_OBJECT

public:
    explicit TDBTimeEdit(QWidget *parent = nullptr);
};

}  // namespace zt::controls
