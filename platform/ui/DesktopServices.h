#pragma once
// Addresses and files opened with the desktop's own handler (the browser for a web page or an HTML file).
// Tests record what would be opened instead, through UrlOpenRecorder.

#include <QList>
#include <QUrl>

namespace zt::ui {

// False when the desktop has no handler that took the address.
bool OpenUrl(const QUrl &url);

// While one exists, nothing is opened: each address is recorded and answered with Answer().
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
