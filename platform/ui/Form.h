#pragma once
// Forms: top-level windows with an owner, a border style, a modal run with a modal result, default and
// cancel buttons (Enter and Esc), the close query, and the deferred release.
//
// Owner: a widget owner makes the form its child window (freed with it); the application as owner
// frees it with the application. Release frees the form at the next pass of the message loop; its
// OnDestroy runs then. A form class whose destroy handler uses the class's own members calls DoDestroy
// first in its destructor.

#include "ui/Events.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace zt::ui {

enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8,
};

enum class TBorderStyle { Sizeable, Dialog, None };
// The title bar's buttons: the system menu's Close alone, or Minimise and Maximise beside it.
enum class TBorderIcons { SystemMenu, SystemMenuMinMax };
enum class TPosition { Designed, ScreenCenter };

// Watches the focused control of a form: leaving for the menu bar counts as leaving for a popup menu.
class MenuBarFocusWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QObject *owner, TBorderStyle border = TBorderStyle::Sizeable);
    ~TForm() override;

    TBorderStyle BorderStyle() const { return border_; }
    void SetBorderStyle(TBorderStyle border);
    // A dialog border never has Minimise or Maximise; a sizeable form has them only when it asks.
    TBorderIcons BorderIcons() const { return icons_; }
    void SetBorderIcons(TBorderIcons icons);
    void SetPosition(TPosition position) { position_ = position; }
    // The size inside the frame, grown where the form's layout needs more room (the system's font may be
    // wider than the one the form was designed with); a dialog border keeps it fixed.
    void SetClientSize(int width, int height);

    // The control focused when the form is shown.
    void SetActiveControl(QWidget *control);
    // The form's focused control. While the menu bar holds the keyboard focus (Alt, or a menu opened
    // from the keyboard) it is the control that had it before, to which the menu bar gives it back.
    QWidget *ActiveControl() const;

    int ModalResult() const { return modalResult_; }
    // While the form runs modally, a result other than mrNone ends the run once the current event is
    // handled, unless a handler sets it back to mrNone first or the close query refuses.
    void SetModalResult(int result);
    bool Modal() const { return modal_; }
    int ShowModal();
    // Ends a modal run with mrCancel once the current event is handled, without asking the close query:
    // for a program that has to go (its server connection is lost).
    void AbandonModalRun();

    // Close query, then OnClose; hides the form (a modal one ends its run with mrCancel, the main form
    // ends the message loop) unless the close action says otherwise.
    void Close();
    bool CloseQuery();
    void Release();
    void DoDestroy();

    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyBorder();
    TCloseAction doClose();

    TBorderStyle border_;
    TBorderIcons icons_ = TBorderIcons::SystemMenu;
    TPosition position_ = TPosition::Designed;
    QPointer<QWidget> activeControl_;
    QPointer<QWidget> lastFocused_;  // the last control of this form to take the focus, menu bars aside
    QObject *focusWatch_ = nullptr;  // keeps lastFocused_'s selection when the menu bar takes the focus
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool abandoned_ = false;
    bool placed_ = false;
    bool destroyed_ = false;
};

// The form that holds a control, or nullptr.
TForm *ParentForm(const QWidget *control);

// The program's forms: every TForm, and every object counted as one (the data module, popups that are
// not TForms), from its creation until it is freed, shown or not.
void CountAsForm(QObject *object);
int FormCount();
QList<QObject *> Forms();
// The form of the active window, and the focused control.
TForm *ActiveForm();
QWidget *ActiveControl();
// Ends every open modal run (forms and the toolkit's dialogs and message boxes, innermost first as their
// loops unwind) without their close queries.
void EndModalDialogs();

}  // namespace zt::ui
