#pragma once
// The Return dialog: when an employee is expected back, as a date and a time or no return at all. It only
// answers the value; the caller stores it.

#include "datetime/DateTime.h"
#include "ui/Controls.h"
#include "ui/Form.h"

class QCheckBox;

namespace zt::controls {
class TDateEdit;
class TTimeEdit;
}  // namespace zt::controls

class TFormReturn : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormReturn(QObject *owner);

    zt::controls::TDateEdit *EditDate;
    zt::controls::TTimeEdit *EditTime;
    zt::ui::TButton *ButtonArrive;
    QCheckBox *CheckBoxReturn;
    zt::ui::TButton *ButtonOK, *ButtonCancel;

    // Requests served at the first idle moment while the dialog is shown, each once.
    bool FFocusTime = false;       // open the time popup
    bool FOpenedInactive = false;  // the application was not the active one: bring it to the front
    void ServeIdleRequests();

    void UpdateReturnControls();
    void OnClick(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
};

// The dialog while ShowReturnDialog runs, null otherwise.
extern TFormReturn *FormReturn;

// The new return value on OK, current unchanged otherwise. The dialog's holidays come from the data
// module, which must exist; its Arrival Time reads the current employee record's arrival time.
zt::datetime::TDateTime ShowReturnDialog(QObject *owner, bool focusTime, zt::datetime::TDateTime current);
