#include "ui/DesktopServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace zt::ui {

namespace {
UrlOpenRecorder *urlRecorder = nullptr;
}

void OpenUrl(const QUrl &url, std::function<void()> failed) {
    if (UrlOpenRecorder *r = UrlOpenRecorder::current()) {
        if (!r->record(url) && failed) failed();
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        if (failed) failed();
        return;
    }
    // Only its exit status tells whether anything opened the address, and a browser that it starts may
    // keep it running for as long as the browser runs: it is watched, never waited for.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setObjectName(QStringLiteral("UrlOpener"));
    opener->setProgram(program);
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    // No pipes of ours: what it starts keeps working after this program has ended.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && failed) failed();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the other errors end in finished()
        opener->deleteLater();
        if (failed) failed();
    });
    // Ended quietly with this program; a browser it started goes on.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, opener, [opener] {
            opener->disconnect();
            opener->kill();
            opener->waitForFinished(1000);
        });
    opener->start();
}

UrlOpenRecorder::UrlOpenRecorder() : previous_(urlRecorder) { urlRecorder = this; }
UrlOpenRecorder::~UrlOpenRecorder() { urlRecorder = previous_; }
UrlOpenRecorder *UrlOpenRecorder::current() { return urlRecorder; }

bool UrlOpenRecorder::record(const QUrl &url) {
    opened_.push_back(url);
    return answer_;
}

}  // namespace zt::ui
