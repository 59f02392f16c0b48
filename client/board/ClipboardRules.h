#pragma once
// The Cut, Copy and Paste commands over plain values: the kinds of control they work on, what each kind
// lets them do, and when each command is enabled.

#include <QString>

// The kinds of focused control the commands support; any other control is None.
enum class EditKind { None, ComboBox, DBEdit, DBComboBox, DBLookupComboBox, Edit, DBMemo };

// What the commands read from the focused control: the selection (start 0-based, length in characters),
// the text, and the control's own switches.
struct EditState {
    EditKind kind = EditKind::None;
    bool enabled = false;
    bool readOnly = false;
    int start = 0;
    int length = 0;
    QString text;
};

struct ClipboardCommandStates {
    bool cut = false, copy = false, paste = false;
    bool operator==(const ClipboardCommandStates &) const = default;
};

// Cut and Paste write only into the edits and the memo, never into a combo box.
bool KindTakesText(EditKind kind);

// alone: no other window of the program is open beside the main window. The lookup box counts its whole
// text as selected, even an empty one.
ClipboardCommandStates ClipboardCommandsFor(bool alone, const EditState &control, bool clipboardHasText);

// The selected characters, the part Copy and Cut put on the clipboard.
QString SelectedText(const EditState &control);

// What a one-line field takes from pasted text: each line break (CR LF, LF or CR) becomes one blank.
QString OneLineText(const QString &text);
