#include "ui/DesktopServices.h"

#include <QDesktopServices>

namespace zt::ui {

namespace {
UrlOpenRecorder *recorder = nullptr;
}

bool OpenUrl(const QUrl &url) {
    if (UrlOpenRecorder *r = UrlOpenRecorder::current()) return r->record(url);
    return QDesktopServices::openUrl(url);
}

UrlOpenRecorder::UrlOpenRecorder() : previous_(recorder) { recorder = this; }
UrlOpenRecorder::~UrlOpenRecorder() { recorder = previous_; }
UrlOpenRecorder *UrlOpenRecorder::current() { return recorder; }

bool UrlOpenRecorder::record(const QUrl &url) {
    opened_.push_back(url);
    return answer_;
}

}  // namespace zt::ui
