#include "common/ControlEditable.h"

#include "controls/DateTimeEdit.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

// A field that cannot be changed shows the window's colour behind its text, whatever its kind, as the
// list boxes do; one that can shows the field colour.
void shadeField(QWidget *control, bool editable) {
    const QPalette standard = QApplication::palette(control);
    QPalette palette = control->palette();
    const QColor shade = standard.color(QPalette::Active, editable ? QPalette::Base : QPalette::Window);
    palette.setColor(QPalette::Active, QPalette::Base, shade);
    palette.setColor(QPalette::Inactive, QPalette::Base, shade);
    control->setPalette(palette);
    // A memo paints its field on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) area->viewport()->setPalette(palette);
}

}  // namespace

void SetControlEditable(QWidget *control, bool editable) {
    // A date or time edit is itself an edit: it must be recognised first.
    if (auto *dateTime = qobject_cast<zt::controls::TDateTimeEdit *>(control)) {
        dateTime->SetCanModify(editable);
        shadeField(dateTime, editable);
        return;
    }
    // An edit whose tag is 1 is a number changed only through its up-down.
    const bool readOnly = !editable;
    const bool numberEdit = zt::ui::Tag(control) == 1;
    if (auto *e = qobject_cast<zt::ui::TDBEdit *>(control))
        e->SetReadOnly(readOnly || numberEdit);
    else if (auto *plain = qobject_cast<QLineEdit *>(control))
        plain->setReadOnly(readOnly || numberEdit);
    else if (auto *box = qobject_cast<zt::ui::TDBComboBox *>(control))
        box->SetReadOnly(readOnly);
    else if (auto *memo = qobject_cast<zt::ui::TDBMemo *>(control))
        memo->SetReadOnly(readOnly);
    else if (auto *lookup = qobject_cast<zt::ui::TDBLookupComboBox *>(control))
        lookup->SetReadOnly(readOnly);
    else
        return;
    zt::ui::SetTextColor(control, editable ? zt::ui::TTextColor::WindowText : zt::ui::TTextColor::GrayText);
    shadeField(control, editable);
}
