#pragma once
// The end of the desktop session (the session manager's commit request), or a request from outside to quit
// (SIGTERM, SIGHUP): one event, always run on the GUI thread from the message loop.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace zt::ui {

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    // Catches SIGTERM and SIGHUP for as long as it lives. The handler only writes a byte into a pipe that
    // the loop reads, and no signal is blocked, so that programs started from here (a browser, the mail
    // composer) get the signals' default actions.
    explicit TSessionEnd(QObject *parent);
    ~TSessionEnd() override;

    // Closes the program as its Exit command does; false when the user kept it open (the session manager
    // is then told that the logout was cancelled).
    std::function<bool()> OnEnd;

private:
    void readSignal();
    bool end();

    QSocketNotifier *notifier_ = nullptr;
    bool ending_ = false;
};

}  // namespace zt::ui
