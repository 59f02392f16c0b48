/*
 * Chooses the hot-key backend for the session. A Wayland session or a missing X11 display gives a
 * backend that refuses every key. Otherwise an X11 display connection is tried, and if it cannot
 * be opened the refusing backend is used, with the open error as its cause.
 */
#include "hotkeys/HotKeys.h"
#include "hotkeys/x11/X11HotKeys.h"
#include "session/DesktopSession.h"

#include <cstdio>

namespace zt::hotkeys {

namespace {

// Where no key can be grabbed: every key is refused with the cause, which was written once.
class TUnavailableHotKeys : public THotKeys {
public:
    TUnavailableHotKeys(QObject *parent, QString cause) : THotKeys(parent), cause_(std::move(cause)) {
        // Written once, when the backend is made, so that each later refused Register only returns
        // the cause through LastError and repeats nothing on standard error.
        std::fprintf(stderr, "zentary: hot keys are unavailable: %s\n", qPrintable(cause_));
    }

    bool Available() const override { return false; }

protected:
    std::optional<QString> grab(int, const THotKeyCombo &) override { return cause_; }
    void release(int) override {}

private:
    QString cause_;
};

}  // namespace

std::unique_ptr<THotKeys> CreateSystemHotKeys(QObject *parent) {
    if (std::optional<std::string> cause = session::WaylandSessionCause())
        return std::make_unique<TUnavailableHotKeys>(
            parent, QString::fromStdString(*cause) + QStringLiteral(", where X11 key grabs see only X11 windows"));
    if (std::optional<std::string> cause = session::MissingDisplayCause())
        return std::make_unique<TUnavailableHotKeys>(parent, QString::fromStdString(*cause));
    QString error;
    if (std::unique_ptr<TX11HotKeys> keys = TX11HotKeys::Open(parent, &error)) return keys;
    return std::make_unique<TUnavailableHotKeys>(parent, error);
}

}  // namespace zt::hotkeys
