/*
 * Decides which of Cut, Copy and Paste are enabled from an EditState, and extracts the selected or
 * one-line text.
 */
#include "board/ClipboardRules.h"

bool KindTakesText(EditKind kind) {
    return kind == EditKind::DBEdit || kind == EditKind::Edit || kind == EditKind::DBMemo;
}

ClipboardCommandStates ClipboardCommandsFor(bool alone, const EditState &control, bool clipboardHasText) {
    if (!alone || control.kind == EditKind::None || !control.enabled) return {};
    const bool selection = control.kind == EditKind::DBLookupComboBox || control.length > 0;
    const bool writable = KindTakesText(control.kind) && !control.readOnly;
    // Example: an enabled, writable edit with length 3 and no clipboard text gives cut and copy
    // true, paste false.
    return {writable && selection, selection, writable && clipboardHasText};
}

QString SelectedText(const EditState &control) { return control.text.mid(control.start, control.length); }

QString OneLineText(const QString &text) {
    QString line = text;
    // CR LF is replaced first so that it becomes one blank, not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}
