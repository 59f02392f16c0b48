/*
 * Builds and runs the Return dialog. ShowReturnDialog creates the form, publishes it through
 * FormReturn and seeds the No Return box, date, holidays and time from ReturnDialogStart. It then
 * runs the form modally and hands the controls' values to ReturnDialogResult. OnClick locks or
 * unlocks the date and time with the No Return box, and on Arrival Time fills them from the data
 * module. Two requests set before showing, FFocusTime and FOpenedInactive, are served once by
 * ServeIdleRequests from a zero-delay timer queued in showEvent.
 */
#include "status/FormReturn.h"

#include "common/ControlEditable.h"
#include "controls/DateEdit.h"
#include "controls/TimeEdit.h"
#include "data/DataMod.h"
#include "status/StatusDialogRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace zt::ui;
using zt::datetime::TDateTime;

TFormReturn *FormReturn = nullptr;

TFormReturn::TFormReturn(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormReturn"));
    setWindowTitle(QStringLiteral("Return"));
    SetPosition(TPosition::ScreenCenter);

    EditDate = new zt::controls::TDateEdit(this);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditDate->SetDateFormat(QStringLiteral("ddd mmmdd"));
    EditDate->SetWorkDaysMask(0);  // only the holidays are blocked here
    EditTime = new zt::controls::TTimeEdit(this);
    EditTime->setObjectName(QStringLiteral("EditTime"));
    ButtonArrive = new TButton(QStringLiteral("Arrival Time"), this);
    ButtonArrive->setObjectName(QStringLiteral("ButtonArrive"));
    CheckBoxReturn = new QCheckBox(QStringLiteral("&No Return"), this);
    CheckBoxReturn->setObjectName(QStringLiteral("CheckBoxReturn"));
    ButtonOK = new TButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->SetDefault(true);
    ButtonOK->SetModalResult(mrOk);
    ButtonCancel = new TButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *dateLabel = new QLabel(QStringLiteral("&Date:"), this);
    dateLabel->setBuddy(EditDate);
    auto *timeLabel = new QLabel(QStringLiteral("&Time:"), this);
    timeLabel->setBuddy(EditTime);
    grid->addWidget(dateLabel, 0, 0);
    grid->addWidget(EditDate, 0, 1);
    grid->addWidget(timeLabel, 1, 0);
    grid->addWidget(EditTime, 1, 1);
    grid->addWidget(ButtonArrive, 1, 2);
    grid->addWidget(CheckBoxReturn, 2, 1, 1, 2);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    setTabOrder(EditDate, EditTime);
    setTabOrder(EditTime, ButtonArrive);
    setTabOrder(ButtonArrive, CheckBoxReturn);
    setTabOrder(CheckBoxReturn, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);

    ButtonArrive->OnClick = [this](QObject *sender) { OnClick(sender); };
    // OnClick is given CheckBoxReturn as the sender because it dispatches on the sender's
    // identity.
    connect(CheckBoxReturn, &QCheckBox::clicked, this, [this] { Guarded(this, [&] { OnClick(CheckBoxReturn); }); });
    SetActiveControl(EditDate);
}

void TFormReturn::UpdateReturnControls() {
    // A ticked No Return locks the date, the time and Arrival Time; unticking unlocks all three.
    const bool editable = !CheckBoxReturn->isChecked();
    SetControlEditable(EditDate, editable);
    SetControlEditable(EditTime, editable);
    ButtonArrive->setEnabled(editable);
}

void TFormReturn::OnClick(QObject *sender) {
    if (sender == CheckBoxReturn) {
        UpdateReturnControls();
    } else if (sender == ButtonArrive) {
        TDataMod &d = *DataMod;
        // ArrivalDate picks the date from the shown date and the data module's next work day. The
        // time then comes from the current employee record's arrival time.
        EditDate->SetDate(ArrivalDate(EditDate->Date(), d.NextWorkDay()));
        EditTime->SetTime(d.TableEmpEmpArrivalTime->AsDateTime());
        EditTime->setFocus();
    }
}

void TFormReturn::showEvent(QShowEvent *event) {
    TForm::showEvent(event);
    // The first idle moment: once the show and its activation have been handled.
    QPointer<TFormReturn> self(this);
    // The timer's context object already drops the call if the form is destroyed first; self is
    // checked again before use.
    QTimer::singleShot(0, this, [self] {
        if (self) Guarded(self, [&] { self->ServeIdleRequests(); });
    });
}

void TFormReturn::ServeIdleRequests() {
    // A dialog closed before the idle moment serves nothing, and its flags stay set.
    if (!isVisible()) return;
    if (FOpenedInactive) {
        // Each flag is cleared before acting, so a later show does not repeat the request.
        FOpenedInactive = false;
        raise();
        activateWindow();
    }
    if (FFocusTime) {
        FFocusTime = false;
        EditTime->DropDown();
    }
}

TDateTime ShowReturnDialog(QObject *owner, bool focusTime, TDateTime current) {
    // Released and forgotten on every way out, so that no dead dialog is ever found through FormReturn.
    struct Release {
        void operator()(TFormReturn *form) const {
            if (FormReturn == form) FormReturn = nullptr;
            delete form;
        }
    };
    // The custom deleter also covers the throwing paths: if setup or the modal loop throws, the
    // form is deleted and FormReturn cleared.
    std::unique_ptr<TFormReturn, Release> form(new TFormReturn(owner));
    // Set before any setup, so code reached during setup and during the modal loop can find the
    // dialog.
    FormReturn = form.get();
    const TReturnDialogStart start = ReturnDialogStart(current, zt::datetime::Now());
    form->CheckBoxReturn->setChecked(start.noReturn);
    form->EditDate->SetDate(start.shown);
    // Each holiday the data module yields is handed to the date edit, whose answer is passed back
    // to LoadHolidays.
    DataMod->LoadHolidays([&](TDateTime day) { return form->EditDate->AddHoliday(day); });
    form->EditTime->SetTime(start.shown);
    // setChecked alone does not emit clicked, so the controls' editability is brought in line with
    // the box here.
    form->UpdateReturnControls();
    form->FFocusTime = focusTime;
    if (focusTime) form->SetActiveControl(form->EditTime);
    // Recorded before ShowModal, so ServeIdleRequests can bring the window forward when the
    // application was not active at open.
    form->FOpenedInactive = QApplication::applicationState() != Qt::ApplicationActive;
    const bool ok = form->ShowModal() == mrOk;
    // The controls are read after the loop ends but before the form is released on return.
    return ReturnDialogResult(ok, form->CheckBoxReturn->isChecked(), form->EditDate->Date(), form->EditTime->Time(),
                              current);
}
