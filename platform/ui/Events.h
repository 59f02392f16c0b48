#pragma once
// Handler types of the window framework. Handlers are function objects that a form or the client
// installs by assignment and removes by clearing; an empty one is simply not called.
//
// A handler installed on an object that lives longer than its installer (the application's handlers) is
// bound to the installer, as a Qt connection is to its context object: `hook = {this, [this](...) {...}}`.
// Once that receiver is destroyed the handler counts as empty, so nothing calls into freed memory.

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QEvent;

namespace zt::ui {

template <class Signature>
class THandler;

template <class... Args>
class THandler<void(Args...)> {
public:
    using Function = std::function<void(Args...)>;

    THandler() = default;
    THandler(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, THandler> &&
                                                std::is_constructible_v<Function, F>>>
    THandler(F &&function) : function_(std::forward<F>(function)) {}
    // Bound: dropped once receiver is destroyed.
    template <class F>
    THandler(QObject *receiver, F &&function)
        : function_(std::forward<F>(function)), receiver_(receiver), bound_(true) {}

    explicit operator bool() const { return function_ && (!bound_ || receiver_); }
    // Does nothing when the handler is empty or its receiver is gone.
    void operator()(Args... args) const {
        if (*this) function_(std::forward<Args>(args)...);
    }

private:
    Function function_;
    QPointer<QObject> receiver_;
    bool bound_ = false;
};

using TNotifyEvent = THandler<void(QObject *sender)>;
using TExceptionEvent = THandler<void(QObject *sender, const std::exception &error)>;
// done := false asks to be called again before the loop waits; it starts as true.
using TIdleEvent = THandler<void(QObject *sender, bool &done)>;
// handled := true stops the event before it reaches its receiver.
using TMessageEvent = THandler<void(QObject *receiver, QEvent *event, bool &handled)>;
// context: the help context asked for, 0 for the contents.
using THelpEvent = THandler<void(QObject *sender, int context)>;
using TCloseQueryEvent = THandler<void(QObject *sender, bool &canClose)>;

enum class TCloseAction { None, Hide, Free, Minimize };
using TCloseEvent = THandler<void(QObject *sender, TCloseAction &action)>;

// Runs a handler so that an exception escaping it reaches the application's exception handler instead
// of travelling through the toolkit's own code, which does not carry exceptions.
// True when the handler ran to its end.
bool Guarded(QObject *sender, const std::function<void()> &handler);

inline void Fire(const TNotifyEvent &handler, QObject *sender) {
    if (handler) Guarded(sender, [&] { handler(sender); });
}

}  // namespace zt::ui
