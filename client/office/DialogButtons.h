#pragma once
// The OK and Cancel pair of the office's dialogs, at the bottom right, and its read-only form.

#include "ui/Controls.h"
#include "ui/Form.h"

class QBoxLayout;

// OK (default button, result OK) and Cancel (cancel button, result Cancel) right of it, at the end of
// the layout.
void AddOkCancelButtons(zt::ui::TForm *form, QBoxLayout *layout, zt::ui::TButton *&ok, zt::ui::TButton *&cancel);

// Read-only mode: Cancel hidden, OK in its place captioned "Close", closing with the Cancel result.
void ShowOnlyCloseButton(zt::ui::TButton *ok, zt::ui::TButton *cancel);
