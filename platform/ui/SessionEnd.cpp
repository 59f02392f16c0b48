/*
 * Turns SIGTERM, SIGHUP and the session manager's commit request into one call of OnEnd on the GUI
 * thread. The signal handler writes a byte into one end of a socket pair, a QSocketNotifier on the
 * other end wakes readSignal from the message loop, and both paths meet in end(). The descriptors
 * and the saved handlers are file-wide, so only the first live TSessionEnd installs handlers and
 * owns the notifier.
 */
#include "ui/SessionEnd.h"

#include "ui/Events.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt::ui {

namespace {

int wakeFds[2] = {-1, -1};
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGHUP};

void onSignal(int) {
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

}  // namespace

TSessionEnd::TSessionEnd(QObject *parent) : QObject(parent) {
    if (wakeFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) == 0) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
        notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TSessionEnd::readSignal);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            if (!end()) manager.cancel();
        });
    }
}

TSessionEnd::~TSessionEnd() {
    // An instance that found the handlers already installed has no notifier and leaves them in
    // place.
    if (!notifier_) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void TSessionEnd::readSignal() {
    char bytes[16];
    // Reads until the non-blocking socket is empty, so several signals that arrived together make
    // one end request.
    while (::read(wakeFds[1], bytes, sizeof bytes) > 0) {
    }
    end();
}

bool TSessionEnd::end() {
    // A second request while the first one's questions are open is the same request.
    if (ending_ || !OnEnd) return true;
    ending_ = true;
    bool ended = false;
    // A false from Guarded counts as the program staying open.
    if (!Guarded(this, [&] { ended = OnEnd(); })) ended = false;
    ending_ = false;
    return ended;
}

}  // namespace zt::ui
