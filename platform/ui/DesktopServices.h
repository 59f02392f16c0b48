#pragma once
// Addresses and files opened with the desktop's own handler (the browser for a web page or an HTML file).
// Tests record what would be opened instead, through UrlOpenRecorder.

#include <QList>
#include <QUrl>

#include <functional>

namespace zt::ui {

// Hands the address to the desktop's handler (xdg-open) and returns at once. `failed` runs later, on this
// thread, when the handler cannot be started or ends with an error (no program for the address, or one
// that would not start); a handler that is still running has not failed.
void OpenUrl(const QUrl &url, std::function<void()> failed);

// While one exists, nothing is opened: each address is recorded, and `failed` runs at once when Answer()
// is false.
class UrlOpenRecorder {
public:
    UrlOpenRecorder();
    ~UrlOpenRecorder();
    UrlOpenRecorder(const UrlOpenRecorder &) = delete;
    UrlOpenRecorder &operator=(const UrlOpenRecorder &) = delete;

    const QList<QUrl> &opened() const { return opened_; }
    bool Answer() const { return answer_; }
    void SetAnswer(bool opened) { answer_ = opened; }

    static UrlOpenRecorder *current();
    bool record(const QUrl &url);

private:
    QList<QUrl> opened_;
    bool answer_ = true;
    UrlOpenRecorder *previous_ = nullptr;
};

}  // namespace zt::ui
