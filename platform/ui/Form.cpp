/*
 * Keeps the framework's forms: a registry of live form objects, window flags for each border
 * style, and the modal run loop. ShowModal makes the window application-modal and pumps events
 * until a modal result passes the close query and close handler, or until the application ends or
 * AbandonModalRun (called by EndModalDialogs) cuts the run short. A modeless form's Close takes
 * the same query-then-action path, and the window's own close command is routed into it. Each form
 * moves one MenuBarFocusWatch along to its last focused control. OnDestroy fires once, from
 * deferred deletion or from the destructor.
 */
#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Controls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace zt::ui {

namespace {

// A function-local static exists on first use, whatever the order of static construction; it holds
// plain pointers, kept in step by the destroyed connection and the form destructor.
QList<QObject *> &formList() {
    static QList<QObject *> forms;
    return forms;
}

// The enabled, visible default (or cancel) button of a form.
TButton *dialogButton(TForm *form, bool cancel) {
    // findChildren searches all descendants, so buttons of another form owned by this one are
    // found too and are skipped by comparing their window; when several buttons qualify, the first
    // in child order wins.
    for (TButton *button : form->findChildren<TButton *>()) {
        if (ParentForm(button) != form || !button->isVisibleTo(form) || !button->isEnabled()) continue;
        if (cancel ? button->Cancel() : button->Default()) return button;
    }
    return nullptr;
}

}  // namespace

bool MenuBarFocusWatch::eventFilter(QObject *watched, QEvent *event) {
    // The original focus-out is swallowed by returning true, and the replacement goes to the
    // control directly, so the control sees only the popup reason.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason) {
        // Going to the menu bar is going to a menu: the control keeps its selection, as it does for a
        // popup menu, so that the Edit menu's commands still have it.
        QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(watched, &toMenu);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CountAsForm(QObject *object) {
    // Null and already counted objects are ignored, so each object is listed once and gets a
    // single destroyed connection.
    if (!object || formList().contains(object)) return;
    formList().append(object);
    // After destruction the captured pointer is only compared, never dereferenced.
    QObject::connect(object, &QObject::destroyed, [object] { formList().removeAll(object); });
}

int FormCount() { return int(formList().size()); }
QList<QObject *> Forms() { return formList(); }
TForm *ActiveForm() { return qobject_cast<TForm *>(QApplication::activeWindow()); }
QWidget *ActiveControl() { return QApplication::focusWidget(); }

TForm *ParentForm(const QWidget *control) {
    return control ? qobject_cast<TForm *>(control->window()) : nullptr;
}

// A widget owner parents the form to its top-level window; applyBorder then adds Qt::Window, so it
// stays a separate window. Any other kind of owner leaves the form unparented.
TForm::TForm(QObject *owner, TBorderStyle border) : QWidget(nullptr), border_(border) {
    if (auto *widget = qobject_cast<QWidget *>(owner)) {
        setParent(widget->window());
    } else if (auto *app = qobject_cast<TApplication *>(owner)) {
        app->Own(this);
    }
    applyBorder();
    CountAsForm(this);
    // A filter object of its own: the form itself may watch the same controls for other reasons.
    focusWatch_ = new MenuBarFocusWatch(this);
    // Only one control is watched at a time: the filter moves from the previous focused control to
    // the new one. The menu bar is skipped, so lastFocused_ still names the control ActiveControl
    // reports while the bar has focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || now->window() != this || qobject_cast<QMenuBar *>(now) || now == lastFocused_) return;
        if (lastFocused_) lastFocused_->removeEventFilter(focusWatch_);
        lastFocused_ = now;
        now->installEventFilter(focusWatch_);
    });
}

TForm::~TForm() {
    // Covers forms deleted directly, without deleteLater; the destroyed_ flag stops a second
    // OnDestroy.
    DoDestroy();
    formList().removeAll(this);
}

void TForm::SetBorderStyle(TBorderStyle border) {
    border_ = border;
    applyBorder();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    icons_ = icons;
    applyBorder();
}

void TForm::applyBorder() {
    // Without the customize hint the toolkit adds Minimise and Maximise to every plain window.
    const Qt::WindowFlags systemMenu =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    Qt::WindowFlags flags;
    switch (border_) {
    case TBorderStyle::Sizeable:
        // Sizeable with SystemMenuMinMax takes the toolkit's default buttons; any other icon
        // choice adds the customize hint, leaving title, system menu and close only.
        flags = icons_ == TBorderIcons::SystemMenuMinMax ? Qt::Window : Qt::Window | systemMenu;
        break;
    case TBorderStyle::Dialog: flags = Qt::Dialog | systemMenu; break;
    case TBorderStyle::None: flags = Qt::Window | Qt::FramelessWindowHint; break;
    }
    setWindowFlags(flags);
}

void TForm::SetClientSize(int width, int height) {
    // A layout can only grow the requested size: asking for 100x50 when the layout needs 200x80
    // gives 200x80. A dialog border then fixes that size; other borders just resize.
    QSize size(width, height);
    if (QLayout *l = layout()) {
        l->activate();
        size = size.expandedTo(l->totalMinimumSize());
        if (l->hasHeightForWidth()) size.setHeight(std::max(size.height(), l->totalHeightForWidth(size.width())));
    }
    if (border_ == TBorderStyle::Dialog) {
        setFixedSize(size);
    } else {
        resize(size);
    }
}

void TForm::SetActiveControl(QWidget *control) {
    activeControl_ = control;
    // A hidden form only stores the control; showEvent gives it focus later.
    if (control && isVisible()) control->setFocus(Qt::OtherFocusReason);
}

QWidget *TForm::ActiveControl() const {
    QWidget *focus = focusWidget();
    if (qobject_cast<QMenuBar *>(focus))
        return lastFocused_ && lastFocused_->window() == this ? lastFocused_.data() : nullptr;
    return focus ? focus : activeControl_.data();
}

void TForm::SetModalResult(int result) { modalResult_ = result; }

int TForm::ShowModal() {
    // A nested ShowModal on a form already running modally returns mrNone at once.
    if (modal_) return mrNone;
    QPointer<TForm> self(this);
    modalResult_ = mrNone;
    modal_ = true;
    abandoned_ = false;
    const Qt::WindowModality oldModality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();

    // The result is looked at after each pass of this loop only, so a handler that sets it and then
    // opens a box of its own, or sets it back, is not cut short.
    TCloseAction action = TCloseAction::Hide;
    QEventLoop loop;
    for (;;) {
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::DialogExec);
        // The form was deleted during the pass; no member may be touched, so mrCancel is returned
        // directly.
        if (!self) return mrCancel;
        if (TApplication *app = Application(); (app && app->Terminated()) || abandoned_) {
            modalResult_ = mrCancel;
            break;
        }
        if (modalResult_ == mrNone) continue;
        // A refused close query, or a close action of None, clears the result and the loop keeps
        // running.
        if (!CloseQuery()) {
            modalResult_ = mrNone;
            continue;
        }
        action = doClose();
        if (action != TCloseAction::None) break;
        modalResult_ = mrNone;
    }
    modal_ = false;
    hide();
    setWindowModality(oldModality);
    // deleteLater defers the deletion, so modalResult_ can still be read on the next line.
    if (action == TCloseAction::Free) Release();
    return modalResult_;
}

void TForm::AbandonModalRun() {
    if (!modal_) return;
    abandoned_ = true;
    // Wakes the waiting processEvents so the loop sees abandoned_ without waiting for another
    // event.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void EndModalDialogs() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Forms end their own loops through the abandoned flag; visible modal plain dialogs are
        // rejected.
        if (auto *form = qobject_cast<TForm *>(window); form && form->Modal()) form->AbandonModalRun();
        else if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

bool TForm::CloseQuery() {
    bool canClose = true;
    // A handler that throws counts as refusing the close, since Guarded then returns false.
    if (OnCloseQuery && !Guarded(this, [&] { OnCloseQuery(this, canClose); })) return false;
    return canClose;
}

TCloseAction TForm::doClose() {
    TCloseAction action = TCloseAction::Hide;
    // A throwing handler keeps the form open: the result is None.
    if (OnClose && !Guarded(this, [&] { OnClose(this, action); })) return TCloseAction::None;
    return action;
}

void TForm::Close() {
    // In a modal run only the result is set; the loop then runs the close query and action itself.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    const TCloseAction action = doClose();
    if (action == TCloseAction::None) return;
    // Closing the main form ends the application whatever the action asked for.
    if (TApplication *app = Application(); app && app->MainForm() == this) {
        hide();
        app->Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::Hide: hide(); break;
    case TCloseAction::Minimize: showMinimized(); break;
    case TCloseAction::Free: Release(); break;
    case TCloseAction::None: break;
    }
}

void TForm::Release() { deleteLater(); }

void TForm::DoDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    Fire(OnDestroy, this);
}

void TForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A dialog border is not sizeable, so the window manager offers no resizing and no Maximise; the
    // window has its size by now and is not mapped yet.
    if (border_ == TBorderStyle::Dialog) setFixedSize(size());
    // Placement happens on the first show only, so a form hidden and shown again keeps where the
    // user moved it.
    if (!placed_) {
        placed_ = true;
        if (position_ == TPosition::ScreenCenter) {
            QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            if (screen) move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        }
    }
    if (activeControl_) activeControl_->setFocus(Qt::OtherFocusReason);
    Fire(OnShow, this);
}

void TForm::closeEvent(QCloseEvent *event) {
    // The close command of the window goes the form's own way: close query, close action.
    event->ignore();
    Close();
}

void TForm::keyPressEvent(QKeyEvent *event) {
    // Any modifier besides keypad or Shift leaves the key to default handling, so Ctrl+Enter never
    // clicks the default button.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button takes Enter itself; elsewhere the default button does.
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (focused && ParentForm(focused) == this && focused->isEnabled()) {
            focused->click();
            return;
        }
        if (TButton *button = dialogButton(this, false)) {
            button->click();
            return;
        }
        break;
    }
    case Qt::Key_Escape:
        if (TButton *button = dialogButton(this, true)) {
            button->click();
            return;
        }
        break;
    }
    QWidget::keyPressEvent(event);
}

void TForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (TApplication *app = Application(); app && app->MainForm() == this) {
        app->MainFormStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
    }
}

bool TForm::event(QEvent *event) {
    switch (event->type()) {
    // DeferredDelete arrives before destruction starts; the destructor's later DoDestroy then does
    // nothing.
    case QEvent::DeferredDelete: DoDestroy(); break;  // while the whole form still exists
    case QEvent::WindowActivate: Fire(OnActivate, this); break;
    default: break;
    }
    return QWidget::event(event);
}

}  // namespace zt::ui
