#pragma once
// The platform's modal message box, driven by the standard flag word (buttons | icon | default button)
// and answering with the standard button ids. Tests answer boxes through MessageBoxRecorder instead.

#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

namespace zt::ui {

// Flag word parts.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
// Button ids.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The buttons a flag word shows, in order, and the id its default button answers.
std::vector<int> buttonsOf(unsigned flags);
int defaultButtonOf(unsigned flags);

// Shows the box modally over the active window and returns the id of the button pressed.
// Closing the box without a button answers Cancel where there is one, else the only button.
int showMessageBox(const QString &text, const QString &caption, unsigned flags, QWidget *parent = nullptr);

// While one exists, no box is shown: each is recorded and answered with the next queued id,
// or with its default button when the queue is empty.
class MessageBoxRecorder {
public:
    struct Box {
        QString text;
        QString caption;
        unsigned flags = 0;
        int answer = 0;
    };
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void answerNext(int id) { answers_.push_back(id); }
    const std::vector<Box> &shown() const { return shown_; }
    void clear() { shown_.clear(); answers_.clear(); }
    // Runs for each box before it answers, where a real box would run its modal loop: what reaches the
    // program while a box is open.
    std::function<void(const Box &)> whileShown;

    static MessageBoxRecorder *current();
    int record(const QString &text, const QString &caption, unsigned flags);

private:
    std::deque<int> answers_;
    std::vector<Box> shown_;
    MessageBoxRecorder *previous_ = nullptr;
};

}  // namespace zt::ui
