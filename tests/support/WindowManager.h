#pragma once
// A window manager (openbox) on the test's X display, for faults that only a managed window shows: mapping
// and focus then go through the manager, later than the program asks for them. Header only: just the
// tests that link Xlib include it, after their other headers (Xlib's macros clash with them).

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zt::testing {

class WindowManager {
public:
    WindowManager() {
        // Openbox announces itself before its start-up is over, and a window mapped meanwhile may never be
        // managed: it runs its --startup command only once it manages new windows.
        const QString started = startedMark_.filePath(QStringLiteral("started"));
        process_.setProgram(QStringLiteral("openbox"));
        process_.setArguments({QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                               QStringLiteral("touch '%1'").arg(started)});
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        // The bounds guard against a hang only: openbox is slow on a busy machine.
        running_ = startedMark_.isValid() && process_.waitForStarted(60000) &&
                   QTest::qWaitFor([&] { return QFile::exists(started) && Managing(); }, 60000);
    }
    ~WindowManager() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool running() const { return running_; }

    // Whether keys typed now reach the window: the X server's input focus is on it. Qt counts a dialog as
    // active as soon as its parent window is, before the manager has handed it the focus.
    static bool HasInputFocus(WId window) {
        Display *display = XOpenDisplay(nullptr);
        if (!display) return false;
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus(display, &focus, &revertTo);
        XCloseDisplay(display);
        return focus == Window(window);
    }

    // A manager has announced itself on the root window (the EWMH check window).
    static bool Managing() {
        Display *display = XOpenDisplay(nullptr);
        if (!display) return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        bool found = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                   &items, &after, &data) == Success) {
                found = type == XA_WINDOW && items == 1;
                if (data) XFree(data);
            }
        }
        XCloseDisplay(display);
        return found;
    }

private:
    QTemporaryDir startedMark_;
    QProcess process_;
    bool running_ = false;
};

}  // namespace zt::testing
