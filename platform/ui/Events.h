#pragma once
// Handler types of the window framework. Handlers are plain function objects that a form or the client
// installs by assignment and removes by clearing; an empty one is simply not called.

#include <QObject>
#include <exception>
#include <functional>

class QEvent;

namespace zt::ui {

using TNotifyEvent = std::function<void(QObject *sender)>;
using TExceptionEvent = std::function<void(QObject *sender, const std::exception &error)>;
// done := false asks to be called again before the loop waits; it starts as true.
using TIdleEvent = std::function<void(QObject *sender, bool &done)>;
// handled := true stops the event before it reaches its receiver.
using TMessageEvent = std::function<void(QObject *receiver, QEvent *event, bool &handled)>;
// context: the help context asked for, 0 for the contents.
using THelpEvent = std::function<void(QObject *sender, int context)>;
using TCloseQueryEvent = std::function<void(QObject *sender, bool &canClose)>;

enum class TCloseAction { None, Hide, Free, Minimize };
using TCloseEvent = std::function<void(QObject *sender, TCloseAction &action)>;

// Runs a handler so that an exception escaping it reaches the application's exception handler instead
// of travelling through the toolkit's own code, which does not carry exceptions.
// True when the handler ran to its end.
bool Guarded(QObject *sender, const std::function<void()> &handler);

inline void Fire(const TNotifyEvent &handler, QObject *sender) {
    if (handler) Guarded(sender, [&] { handler(sender); });
}

}  // namespace zt::ui
