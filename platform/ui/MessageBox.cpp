/*
 * Turns the standard message box flag word into a QMessageBox and its clicked button back into a
 * button id, unless a MessageBoxRecorder is current, in which case the box is only recorded and
 * answered. buttonsOf, defaultButtonOf and escapeAnswerOf each read one field of the flags, and
 * showMessageBox builds the box from all three and maps the clicked button back through
 * standardButtonOf. Recorders form a stack through a single pointer, each keeping the one it
 * replaced.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zt::ui {

namespace {

// The innermost live recorder, or nullptr; set and restored only by MessageBoxRecorder's
// constructor and destructor.
MessageBoxRecorder *boxRecorder = nullptr;

QMessageBox::StandardButton standardButtonOf(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(unsigned flags) {
    // The icon is bits 4 to 7; any value other than the four known ones shows no icon.
    switch (flags & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The answer when the box is closed without a button.
int escapeAnswerOf(unsigned flags) {
    const std::vector<int> buttons = buttonsOf(flags);
    for (int id : buttons) {
        if (id == IDCANCEL) return IDCANCEL;
    }
    // With no Cancel and more than one button, as for Yes/No, the answer is 0: the box gets no
    // escape button.
    return buttons.size() == 1 ? buttons.front() : 0;
}

}  // namespace

std::vector<int> buttonsOf(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

int defaultButtonOf(unsigned flags) {
    const std::vector<int> buttons = buttonsOf(flags);
    // The default button is bits 8 to 11 read as an index into the shown buttons: MB_YESNO |
    // MB_DEFBUTTON2 is 0x104, index 1, so IDNO; an index past the end gives the first button.
    const size_t index = (flags >> 8) & 0xF;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int showMessageBox(const QString &text, const QString &caption, unsigned flags, QWidget *parent) {
    if (MessageBoxRecorder *r = MessageBoxRecorder::current()) return r->record(text, caption, flags);

    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // a message never turns into markup
    for (int id : buttonsOf(flags)) box.addButton(standardButtonOf(id));
    box.setDefaultButton(standardButtonOf(defaultButtonOf(flags)));
    const int escape = escapeAnswerOf(flags);
    if (escape) box.setEscapeButton(standardButtonOf(escape));
    box.exec();
    // Only the buttons the flags add are compared, so each one maps back to its own id.
    for (int id : buttonsOf(flags)) {
        if (box.clickedButton() == box.button(standardButtonOf(id))) return id;
    }
    return escape ? escape : IDCANCEL;
}

// Pushes this recorder over the current one; the destructor puts the earlier one back, so nested
// recorders unwind correctly when they are destroyed in reverse order of creation.
MessageBoxRecorder::MessageBoxRecorder() : previous_(boxRecorder) { boxRecorder = this; }
MessageBoxRecorder::~MessageBoxRecorder() { boxRecorder = previous_; }
MessageBoxRecorder *MessageBoxRecorder::current() { return boxRecorder; }

int MessageBoxRecorder::record(const QString &text, const QString &caption, unsigned flags) {
    // Queued answers are taken in the order answerNext added them, one per box.
    int answer = defaultButtonOf(flags);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    shown_.push_back(Box{text, caption, flags, answer});
    if (whileShown) {
        // A copy: what runs may show boxes of its own, which move the list.
        const Box box = shown_.back();
        whileShown(box);
    }
    return answer;
}

}  // namespace zt::ui
