#pragma once
// A date edit bound to one date field: shows the field of the current record (empty for a null field)
// and, while its calendar is shown, writes every step into the field at once.

#include "controls/DateEdit.h"
#include "controls/FieldLink.h"

namespace zt::controls {

class TDBDateEdit : public TDateEdit, public FieldLink {
    Q_OBJECT

public:
    explicit TDBDateEdit(QWidget *parent = nullptr);
};

}  // namespace zt::controls
