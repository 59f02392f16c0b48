#pragma once
// The Your Status dialog: the logged-on employee's own status, remark and return time in one small
// window. The own record stays in edit state for the dialog's whole life: OK posts it, Cancel cancels it.

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Timers.h"

#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

class TFormStatus : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormStatus(QObject *owner);

    QComboBox *ComboBoxStatus;
    QLabel *LabelReturn;
    zt::ui::TButton *BitBtnCalendar;
    QLineEdit *EditRemark;
    zt::ui::TButton *ButtonOK, *ButtonCancel;

    bool FPostOnly = false;  // OK only posts: the own status's hooks stay released
    // The countdown's window timer; its messages count the seconds against the tick counter.
    static constexpr unsigned kCountdownTimerId = 3;
    zt::ui::TWindowTimers *Timers() const { return timers_; }
    bool CountdownRunning() const { return FCountdownTimer != 0; }

    void StartCountdown();
    void StopCountdown();
    void OnChange(QObject *sender);
    void OnClick(QObject *sender);
    void WMTimer(unsigned id);
    // Shows the record's status in the box without running its change handler.
    void SelectStatus(const QString &status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowCountdown(int secondsLeft);

    zt::ui::TWindowTimers *timers_;
    unsigned FCountdownTimer = 0;
    std::uint32_t countdownStart_ = 0;
    int quiet_ = 0;  // changes made by the dialog's own setup, which its change handler ignores
};

// Runs the dialog on the current employee record, which no edit holds: with the status applied first
// (and for In and Out the return time asked) when applyFirst; OK only posting when postOnly; and
// confirming itself after ten untouched seconds when countdown. True when it ended with OK. A failure
// before the dialog shows undoes the edit and rethrows.
bool ShowStatusDialog(bool applyFirst, const QString &status, bool postOnly, bool countdown);

// Plugs the dialogs into their entries: the Return dialog for the editors' return times, the Your Status
// dialog for the away status asked at logoff and close.
void InstallStatusDialogs();
