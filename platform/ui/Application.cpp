/*
 * Implements the application object, which routes every event through notify. There the message
 * hook, F1 help and status tips are handled first, and any escaping exception goes to
 * HandleException. Guarded gives the same catch-all to callbacks run outside notify, such as the
 * idle handler. The constructor hooks application-state changes to fire OnActivate once per
 * activation, and hooks the dispatcher's aboutToBlock so OnIdle runs before the loop sleeps. Owned
 * objects are freed in reverse order on destruction.
 */
#include "ui/Application.h"

#include "ui/Form.h"
#include "ui/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <stdexcept>

namespace zt::ui {

namespace {

const std::runtime_error &unknownError() {
    static const std::runtime_error error("An unknown error occurred.");
    return error;
}

// Without an application object there is no title and no OnException, so the message goes straight
// to an uncaptioned stop box.
void handle(QObject *sender, const std::exception &error) {
    if (TApplication *app = Application()) {
        app->HandleException(sender, error);
    } else {
        showMessageBox(QString::fromUtf8(error.what()), QString(), MB_OK | MB_ICONSTOP);
    }
}

}  // namespace

// Returns true when the handler ran to its end, false when it threw; the exception has then
// already been reported.
bool Guarded(QObject *sender, const std::function<void()> &handler) {
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        handle(sender, error);
    } catch (...) {
        handle(sender, unknownError());
    }
    return false;
}

int HelpContextOf(const QWidget *control) {
    // Walks up the parents but stops after the first window, so a control in a dialog never takes
    // its owner's context; e.g. an edit without the property, inside a panel with 12, yields 12.
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const int context = w->property("HelpContext").toInt();
        if (context > 0) return context;
    }
    return 0;
}

TApplication *Application() { return qobject_cast<TApplication *>(QCoreApplication::instance()); }

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // Only the main form's closing ends the program, as the framework has it.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::applicationStateChanged, this, &TApplication::stateChanged);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TApplication::aboutToBlock);
    }
}

TApplication::~TApplication() {
    // Cleared first so that these handlers are not called while the owned objects are being
    // deleted.
    OnActivate = nullptr;
    OnIdle = nullptr;
    while (!owned_.empty()) {
        // Taken from the back, so objects go in reverse order of Own; a QPointer to an object
        // freed earlier is null, and deleting null does nothing.
        QPointer<QObject> last = owned_.back();
        owned_.pop_back();
        delete last.data();
    }
}

void TApplication::SetMainForm(TForm *form) { mainForm_ = form; }

void TApplication::Own(QObject *object) {
    std::erase_if(owned_, [](const QPointer<QObject> &p) { return p.isNull(); });
    owned_.emplace_back(object);
}

int TApplication::Run() {
    // A Terminate before the loop starts returns 0 without entering it.
    if (terminated_) return 0;
    return exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    quit();
    // The wake-up makes a dispatcher blocked waiting for events return, so the loop sees the quit
    // request.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void TApplication::SetHint(const QString &hint) {
    if (hint == hint_) return;
    hint_ = hint;
    Fire(OnHint, this);
}

void TApplication::Minimize() {
    if (mainForm_ && !(mainForm_->windowState() & Qt::WindowMinimized)) {
        mainForm_->showMinimized();  // OnMinimize follows from the state change
    } else if (!mainForm_) {
        Fire(OnMinimize, this);
    }
}

void TApplication::Restore() {
    if (!mainForm_) return;
    mainForm_->setWindowState(mainForm_->windowState() & ~Qt::WindowMinimized);
    mainForm_->show();
    mainForm_->raise();
    mainForm_->activateWindow();
}

void TApplication::SetTaskButtonVisible(bool visible) {
    if (!mainForm_) return;
    // An X11 task bar lists every mapped top-level window: the entry goes with the window itself.
    if (!visible) {
        mainForm_->hide();
    } else if (!mainForm_->isVisible()) {
        mainForm_->setWindowState(mainForm_->windowState() & ~Qt::WindowMinimized);
        mainForm_->show();
    }
}

void TApplication::HandleException(QObject *sender, const std::exception &error) {
    if (!OnException) {
        ShowException(error);
        return;
    }
    try {
        OnException(sender, error);
    } catch (const std::exception &inner) {
        ShowException(inner);
    } catch (...) {
        ShowException(unknownError());
    }
}

void TApplication::ShowException(const std::exception &error) {
    showMessageBox(QString::fromUtf8(error.what()), title_, MB_OK | MB_ICONSTOP);
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        if (OnMessage && event->spontaneous()) {
            bool handled = false;
            OnMessage(receiver, event, handled);
            if (handled) return true;
        }
        if (event->type() == QEvent::KeyPress && OnHelp && receiver->isWidgetType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only plain F1 is taken, with the keypad flag allowed; the key is consumed even while
            // auto-repeating, but help runs once per press.
            if (key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier)) {
                if (!key->isAutoRepeat()) OnHelp(receiver, HelpContextOf(static_cast<QWidget *>(receiver)));
                return true;
            }
        }
        if (event->type() == QEvent::StatusTip) {
            // The status line shows hints only through the hint handler.
            SetHint(static_cast<QStatusTipEvent *>(event)->tip());
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(receiver, error);
    } catch (...) {
        HandleException(receiver, unknownError());
    }
    return true;
}

void TApplication::MainFormStateChanged(Qt::WindowStates oldState) {
    if (!mainForm_) return;
    const bool minimized = mainForm_->windowState() & Qt::WindowMinimized;
    // Fires only on the transition into the minimised state, not on other changes of an already
    // minimised form.
    if (minimized && !(oldState & Qt::WindowMinimized)) Fire(OnMinimize, this);
}

void TApplication::stateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    if (active && !wasActive_) {
        wasActive_ = true;
        Fire(OnActivate, this);
    } else if (!active) {
        wasActive_ = false;
    }
}

void TApplication::aboutToBlock() {
    if (!OnIdle || inIdle_) return;
    inIdle_ = true;
    bool done = true;
    Guarded(this, [&] { OnIdle(this, done); });
    inIdle_ = false;
    // done starts true; a handler that sets it false is called again, because the wake-up keeps
    // the loop from sleeping, so aboutToBlock fires once more.
    if (!done) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    }
}

}  // namespace zt::ui
