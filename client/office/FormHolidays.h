#pragma once
// The "Holidays" dialog: the company holidays in date order, inserted, deleted and edited by the
// administrator. A holiday's date is picked in the calendar of DBEditDate, whose blocked days are the other
// holidays; the record buttons and grid keys keep those blocked days in step with the table while the
// dialog is open. Who may change holidays is decided by the board's list rules (ListDialogHooks).

#include "controls/DBDateEdit.h"
#include "datetime/DateTime.h"
#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

class QLabel;

class TFormHoliday : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormHoliday(QObject *owner);
    ~TFormHoliday() override;

    zt::ui::TButton *BitBtnHolidayInsert, *BitBtnHolidayDelete, *BitBtnHolidayEdit, *BitBtnHolidayRefresh,
        *BitBtnHolidayPost, *BitBtnHolidayCancel;
    QLabel *LabelDate, *LabelName;
    zt::controls::TDBDateEdit *DBEditDate;
    zt::ui::TDBEdit *DBEditName;
    zt::ui::TDBGrid *DBGridHoliday;
    zt::ui::TButton *ButtonClose;

    // The six record buttons.
    void OnClick(QObject *sender);
    // Insert, Delete and F2 of the grid act as their buttons while those are enabled.
    void OnKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void OnCloseQueryHandler(QObject *sender, bool &canClose);

    // The day of the row the last Edit or Delete acted on.
    zt::datetime::TDateTime FOldDay = 0;

private:
    void startEdit();
};

// Runs the dialog modally over the holidays from today on (the past ones are deleted first). When the
// holidays cannot be loaded the error travels on and no dialog is left behind.
void ShowHolidayForm(QObject *owner);
