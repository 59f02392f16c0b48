#include "ui/DesktopServices.h"

#include <QDesktopServices>

namespace zt::ui {

namespace {
UrlOpenRecorder *urlRecorder = nullptr;
}

bool OpenUrl(const QUrl &url) {
    if (UrlOpenRecorder *r = UrlOpenRecorder::current()) return r->record(url);
    return QDesktopServices::openUrl(url);
}

UrlOpenRecorder::UrlOpenRecorder() : previous_(urlRecorder) { urlRecorder = this; }
UrlOpenRecorder::~UrlOpenRecorder() { urlRecorder = previous_; }
UrlOpenRecorder *UrlOpenRecorder::current() { return urlRecorder; }

bool UrlOpenRecorder::record(const QUrl &url) {
    opened_.push_back(url);
    return answer_;
}

}  // namespace zt::ui
