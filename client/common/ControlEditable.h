#pragma once
// The editable switch that every form uses on its edits, boxes and memos.

class QWidget;

// Date and time edits switch their CanModify alone. Edits, combo boxes, memos and lookup boxes become
// read-only or not, with the normal or the grey text colour; an edit whose tag is 1 (a number changed only
// through its up-down) stays read-only in any case. Every one of these kinds shows the same look: the
// field colour when it can be changed, the window colour when it cannot. Controls of any other kind are
// left alone.
void SetControlEditable(QWidget *control, bool editable);
