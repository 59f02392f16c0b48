// The board window's Cut, Copy and Paste: the six controls, their handler and the state that follows the
// focused control, the clipboard and the open windows.
#include "board/ClipboardControls.h"
#include "board/MainForm.h"
#include "board/MainWindowAlone.h"
#include "ui/Events.h"
#include "ui/Timers.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

// A menu item and its button share one handler, which tells the command apart by the sender.
void TMainForm::bindClipboardCommands() {
    for (QAction *item : {CutItem, CopyItem, PasteItem})
        connect(item, &QAction::triggered, this, [this, item] { zt::ui::Guarded(item, [&] { OnClickClipboardEvent(item); }); });
    for (QToolButton *button : {CutBtn, CopyBtn, PasteBtn})
        connect(button, &QToolButton::clicked, this,
                [this, button] { zt::ui::Guarded(button, [&] { OnClickClipboardEvent(button); }); });
    // The watch pairs each menu item with the standard key sequence of its command and is given
    // UpdateClipboardCommands as its callback.
    clipboardWatch_.reset(new TClipboardWatch(
        this,
        std::vector<TClipboardWatch::Route>{
            {CutItem, QKeySequence::Cut}, {CopyItem, QKeySequence::Copy}, {PasteItem, QKeySequence::Paste}},
        [this] { UpdateClipboardCommands(); }));
}

void TMainForm::ClipboardWatchDeleter::operator()(TClipboardWatch *watch) const { delete watch; }

// False while no watch exists, so an update before bindClipboardCommands treats the clipboard as
// holding no text.
bool TMainForm::ClipboardHoldsText() const { return clipboardWatch_ && clipboardWatch_->ClipboardHasText(); }

// A menu item and its button always get the same state, worked out from the active control's edit
// state, whether the main window is alone and whether the clipboard holds text.
void TMainForm::UpdateClipboardCommands() {
    const EditState control = ReadEditState(EditTarget(ActiveControl()));
    const ClipboardCommandStates on = ClipboardCommandsFor(MainWindowAlone(this), control, ClipboardHoldsText());
    CutItem->setEnabled(on.cut);
    CutBtn->setEnabled(on.cut);
    CopyItem->setEnabled(on.copy);
    CopyBtn->setEnabled(on.copy);
    PasteItem->setEnabled(on.paste);
    PasteBtn->setEnabled(on.paste);
}

void TMainForm::OnClickClipboardEvent(QObject *sender) {
    // The control whose state enabled the command: the window's active one.
    QWidget *target = EditTarget(ActiveControl());
    // A sender that is neither a copy nor a cut control is taken as paste.
    const bool copy = sender == CopyItem || sender == CopyBtn;
    const bool cut = sender == CutItem || sender == CutBtn;
    EditState state = ReadEditState(target);
    if (state.kind == EditKind::None) return;
    // Cut and paste change the text: the control's kind must take text, it must not be read-only,
    // and its edit must begin. If the edit cannot begin, the handler beeps.
    if (!copy) {
        if (!KindTakesText(state.kind) || state.readOnly) return;
        if (!BeginTextChange(target)) {
            zt::ui::MessageBeep();
            return;
        }
        // Going into edit state reads the record again.
        state = ReadEditState(target);
        // After the record is read again it may be read-only; then the command does nothing,
        // without a beep.
        if (state.readOnly) return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The selection reaches the clipboard before a cut removes it, so the removed text is what
    // gets copied.
    if (copy || cut) clipboard->setText(SelectedText(state));
    if (cut) RemoveSelection(target, state);
    else if (!copy) InsertAtSelection(target, state, clipboard->text());
}
