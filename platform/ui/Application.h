#pragma once
// The application object: the program's title, its main form, the objects it owns, the message loop,
// and the application-wide handlers (activation, minimise, exception, hint, idle, message hook).
//
// Every exception that escapes a handler is caught here (in notify, and in Guarded for handlers that
// the framework calls itself) and handed to OnException, or shown in the standard error box when no
// handler is installed; the program then goes on with the next event.

#include "ui/Events.h"
#include "ui/Form.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <vector>

namespace zt::ui {


class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The task-bar text. Window captions are the forms' own; the title is not added to them.
    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }

    // Creates a form owned by the application; the first form made this way becomes the main form,
    // whose closing ends the message loop.
    template <class T, class... Args>
    T *CreateForm(Args &&...args) {
        T *form = new T(this, std::forward<Args>(args)...);
        if (!mainForm_) SetMainForm(form);
        return form;
    }
    TForm *MainForm() const { return mainForm_; }
    void SetMainForm(TForm *form);

    // Objects freed with the application, the last one first; one freed earlier is forgotten.
    void Own(QObject *object);

    // The message loop, until the main form closes or Terminate is called.
    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The long part of the hint of the control or menu item under the mouse; empty when there is none.
    QString Hint() const { return hint_; }
    void SetHint(const QString &hint);

    // The main form minimised (OnMinimize follows), restored and brought to the front.
    void Minimize();
    void Restore();
    // The main form's entry in the task bar: hidden together with the window, shown again in normal state.
    void SetTaskButtonVisible(bool visible);

    // OnException when installed, else ShowException.
    void HandleException(QObject *sender, const std::exception &error);
    // The standard error box: the message, captioned with the title, stop icon.
    void ShowException(const std::exception &error);

    TNotifyEvent OnActivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnHint;
    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    // Sees every event from the window system (input, exposure) before its receiver does.
    TMessageEvent OnMessage;
    // F1 in any window of the program: the help context of the focused control (HelpContextOf).
    THelpEvent OnHelp;

    bool notify(QObject *receiver, QEvent *event) override;

    // For the main form: its window state changed.
    void MainFormStateChanged(Qt::WindowStates oldState);

private:
    void stateChanged(Qt::ApplicationState state);
    void aboutToBlock();

    QString title_;
    QString hint_;
    QPointer<TForm> mainForm_;
    std::vector<QPointer<QObject>> owned_;
    bool terminated_ = false;
    bool inIdle_ = false;
    bool wasActive_ = false;
};

// The help context of a control: its "HelpContext" property when above 0, else that of the nearest of
// its parents that has one (up to its form); 0 when none has.
int HelpContextOf(const QWidget *control);

// The application object, or nullptr when the program runs without one.
TApplication *Application();

}  // namespace zt::ui
