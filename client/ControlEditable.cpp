#include "ControlEditable.h"

#include "ui/Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace {
bool hasProperty(const QWidget *control, const char *name) {
    return control->metaObject()->indexOfProperty(name) >= 0;
}
// Our data-aware controls keep their own read-only switch beside the one the record's state sets.
void setReadOnly(QWidget *control, bool readOnly) {
    if (hasProperty(control, "ReadOnly"))
        control->setProperty("ReadOnly", readOnly);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setReadOnly(readOnly);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        text->setReadOnly(readOnly);
}
}  // namespace

void SetControlEditable(QWidget *control, bool editable) {
    if (!control) return;
    // A date or time edit is itself an edit: it must be recognised first.
    if (hasProperty(control, "CanModify")) {
        control->setProperty("CanModify", editable);
        return;
    }
    const bool edit = qobject_cast<QLineEdit *>(control) != nullptr;
    const bool other = qobject_cast<QComboBox *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
                       qobject_cast<QTextEdit *>(control);
    if (!edit && !other) return;
    setReadOnly(control, !editable || (edit && zt::ui::Tag(control) == 1));
    zt::ui::SetTextColor(control, editable ? zt::ui::TTextColor::WindowText : zt::ui::TTextColor::GrayText);
}
