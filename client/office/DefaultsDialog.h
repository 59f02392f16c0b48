#pragma once
// The New Employee Defaults dialog, on the master record's defaults for employees added later. Nothing
// reaches the database before its OK; the Hotkeys and Work Week dialogs change working copies only.

#include "controls/TimeEdit.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

class TFormDefaults : public zt::ui::TForm {
    Q_OBJECT
public:
    TFormDefaults(QObject *owner, bool editable);

    QFrame *Panel1;
    QLabel *Label7, *Label9, *Label1, *Label2;
    zt::controls::TTimeEdit *EditArrivalTime;
    QLineEdit *EditLunchDuration, *EditBreakDuration, *EditIdleTime;
    zt::ui::TUpDown *UpDownLunchDuration, *UpDownBreakDuration, *UpDownIdleTime;
    QCheckBox *CheckBoxPrivileged, *CheckBoxMarkIdle, *CheckBoxAutoDesk;
    zt::ui::TButton *ButtonWorkWeek, *ButtonHotKeys, *ButtonOK, *ButtonCancel;

    // Working copies of the master's default hot keys and work week.
    int FHotKeyIn = 0, FHotKeyHome = 0, FHotKeyLunch = 0, FHotKeyOut = 0, FHotKeyDesk = 0, FHotKeyBreak = 0;
    bool FEditable = false;
    int FWorkDaysMask = 0;

    // Hotkeys or Work Week on the working copies, read-only when the dialog is.
    void OnClick(QObject *sender);
};

// Shows the master record's defaults, editable or read-only with one Close button, and on OK writes them
// back under the master lock. A stored arrival hour or minute out of range raises before the dialog
// shows; a failed write leaves the master record as it was and unlocked, and its error travels on.
void RunDefaultsDialog(QObject *owner, bool editable);
