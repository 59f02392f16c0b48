/*
 * Builds and runs the Your Status dialog over the current employee record. ShowStatusDialog puts
 * the record into edit, may apply the requested status and ask the return time, then fills the
 * form from the record's fields. Changes in the form write back to the data module as they happen:
 * the status, the return time and the last-updated stamp. OK stores the status and remark and
 * posts the record; Cancel, or a failure during setup, cancels the edit through cancelOwnEdit. An
 * optional countdown, driven by a window timer and the tick counter, shows the seconds left in the
 * title and confirms the dialog when it reaches zero; any change stops it.
 */
#include "status/FormStatus.h"

#include "accounts/Logon.h"
#include "common/FindItemByFirstChar.h"
#include "common/MessageBoxes.h"
#include "data/DataMod.h"
#include "data/EmployeeEdit.h"
#include "status/FormReturn.h"
#include "status/OwnStatus.h"
#include "status/ReturnTime.h"
#include "status/StatusDialogRules.h"
#include "status/StatusRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <exception>
#include <memory>

using namespace zt::ui;
using zt::datetime::TDateTime;
using zt::db::dsBrowse;

namespace {

void refreshMyStatus() {
    // With no hook set, nothing is refreshed.
    if (LogonHooks.refreshMyStatus) LogonHooks.refreshMyStatus();
}

// The own record out of its edit and the own status's hooks back, every step tried; the first failure
// travels on.
void cancelOwnEdit() {
    std::exception_ptr failure;
    // Each step runs even after an earlier one threw, so a failed Cancel still reruns
    // AfterEmployeeEdit and the refresh. Only the first exception is kept.
    auto step = [&](auto &&action) {
        try {
            action();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    step([] {
        // Cancels only when the table is not browsing, so a record already posted or cancelled is
        // left alone.
        if (DataMod->TableEmp->State() != dsBrowse) DataMod->TableEmp->Cancel();
    });
    step([] { AfterEmployeeEdit(); });
    step([] { refreshMyStatus(); });
    if (failure) std::rethrow_exception(failure);
}

struct ReleaseForm {
    void operator()(TFormStatus *form) const { delete form; }
};

}  // namespace

TFormStatus::TFormStatus(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormStatus"));
    setWindowTitle(StatusDialogCaption(0));
    SetPosition(TPosition::ScreenCenter);

    ComboBoxStatus = new QComboBox(this);
    ComboBoxStatus->setObjectName(QStringLiteral("ComboBoxStatus"));
    ComboBoxStatus->addItems(kSelectableStatuses);
    ComboBoxStatus->setCurrentIndex(-1);  // a status none of these shows no selection
    ComboBoxStatus->setMaxVisibleItems(6);
    // Lets eventFilter take typed characters before the combo box sees them.
    ComboBoxStatus->installEventFilter(this);
    LabelReturn = new QLabel(this);
    LabelReturn->setObjectName(QStringLiteral("LabelReturn"));
    // Room for the longest return text, "ddd mmmdd t" at a two-digit hour.
    LabelReturn->setMinimumWidth(LabelReturn->fontMetrics().horizontalAdvance(QStringLiteral("WED SEP30 12:55 PM")) + 4);
    BitBtnCalendar = new TButton(QStringLiteral("..."), this);
    BitBtnCalendar->setObjectName(QStringLiteral("BitBtnCalendar"));
    SetHint(BitBtnCalendar, QStringLiteral("Return|Sets Return Date/Time"));
    EditRemark = new QLineEdit(QStringLiteral("EditRemark"), this);
    EditRemark->setObjectName(QStringLiteral("EditRemark"));
    ButtonOK = new TButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->SetDefault(true);
    ButtonCancel = new TButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("St&atus:"), ComboBoxStatus), 0, 0);
    grid->addWidget(ComboBoxStatus, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Ret&urn:"), BitBtnCalendar), 1, 0);
    grid->addWidget(LabelReturn, 1, 1);
    grid->addWidget(BitBtnCalendar, 1, 2);
    grid->addWidget(label(QStringLiteral("Remar&k:"), EditRemark), 2, 0);
    grid->addWidget(EditRemark, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    setTabOrder(ComboBoxStatus, BitBtnCalendar);
    setTabOrder(BitBtnCalendar, EditRemark);
    setTabOrder(EditRemark, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    setMinimumWidth(260);

    connect(ComboBoxStatus, &QComboBox::currentIndexChanged, this, [this] {
        // A nonzero quiet_ means the change came from SelectStatus, so the record is not touched.
        if (!quiet_) Guarded(this, [&] { OnChange(ComboBoxStatus); });
    });
    connect(EditRemark, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { OnChange(EditRemark); }); });
    ButtonOK->OnClick = [this](QObject *sender) { OnClick(sender); };
    BitBtnCalendar->OnClick = [this](QObject *sender) { OnClick(sender); };
    timers_ = new TWindowTimers(this);
    // The countdown's timer messages arrive through WMTimer.
    timers_->OnTimer = [this](unsigned id) { WMTimer(id); };
    SetActiveControl(ComboBoxStatus);
}

void TFormStatus::SelectStatus(const QString &status) {
    // The match is exact and case-sensitive; a status not in the list leaves the box without a
    // selection.
    const int index = ComboBoxStatus->findText(status, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return;
    // A counter rather than a flag, so nested quiet sections unwind correctly.
    ++quiet_;
    ComboBoxStatus->setCurrentIndex(index);
    --quiet_;
}

void TFormStatus::StartCountdown() {
    // Every later tick is measured from this start, so late timer messages do not make the count
    // drift.
    countdownStart_ = GetTickCount();
    // The handle doubles as the running flag: zero means no countdown, which StopCountdown,
    // WMTimer and CountdownRunning test.
    FCountdownTimer = timers_->SetTimer(kCountdownTimerId, 1000);
    ShowCountdown(kStatusCountdownSeconds);
}

void TFormStatus::StopCountdown() {
    // Called on every change and again at close, so it returns quietly when no countdown is
    // running.
    if (!FCountdownTimer) return;
    timers_->KillTimer(FCountdownTimer);
    FCountdownTimer = 0;
    setWindowTitle(StatusDialogCaption(0));
}

void TFormStatus::ShowCountdown(int secondsLeft) { setWindowTitle(StatusDialogCaption(secondsLeft)); }

void TFormStatus::WMTimer(unsigned id) {
    // Messages that arrive after the countdown stopped are ignored.
    if (id != kCountdownTimerId || !FCountdownTimer) return;
    const std::uint32_t now = GetTickCount();
    // The seconds left are derived from the start and the current tick, not from the number of
    // messages received.
    const int left = CountdownLeft(countdownStart_, now);
    if (left == 0) {
        timers_->KillTimer(FCountdownTimer);
        FCountdownTimer = 0;
        // Nothing was changed since the dialog opened (a change ends the count), so the record is posted
        // as the boxes show it.
        PostEmployeeRow();
        SetModalResult(mrOk);
        return;
    }
    ShowCountdown(left);
    // Re-armed each time with the delay CountdownNextTickMs gives, not a fixed 1000 ms.
    timers_->SetTimer(kCountdownTimerId, CountdownNextTickMs(countdownStart_, now));
}

void TFormStatus::OnChange(QObject *sender) {
    // Any change ends the countdown, so the auto-confirm never posts something the user is
    // editing.
    StopCountdown();
    TDataMod &d = *DataMod;
    if (sender == ComboBoxStatus) {
        // StatusChanged gets the calendar button and remark box along with the new status. The
        // return label and remark are then reread from the record.
        StatusChanged(this, ComboBoxStatus->currentText(), BitBtnCalendar, EditRemark);
        LabelReturn->setText(d.TableEmpCalcReturn->AsString());
        EditRemark->setText(d.TableEmpEmpRemark->AsString());
    } else if (sender == EditRemark) {
        d.StampLastUpdated();
    }
}

bool TFormStatus::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses on the combo box are handled here; everything else goes to the base filter.
    if (watched != ComboBoxStatus || event->type() != QEvent::KeyPress) return TForm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Keys with no printable text, such as arrows, Enter and Escape, return false and reach the
    // box as usual.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // Typed letters pick a status by its first letter and never reach the box's own search.
    const int index = FindItemByFirstChar(ComboBoxStatus, text.at(0));
    // An index of -1 means no item starts with that character, and the key is still swallowed. An
    // item already shown is left as it is.
    if (index != -1 && ComboBoxStatus->currentText() != ComboBoxStatus->itemText(index))
        ComboBoxStatus->setCurrentIndex(index);
    return true;
}

void TFormStatus::OnClick(QObject *sender) {
    TDataMod &d = *DataMod;
    if (sender == ButtonOK) {
        // StatusToStore gets both the shown status and the stored one to decide what is written.
        d.TableEmpEmpStatus->SetAsString(StatusToStore(ComboBoxStatus->currentText(), d.TableEmpEmpStatus->AsString()));
        d.TableEmpEmpRemark->SetAsString(EditRemark->text());
        // With FPostOnly the row is posted directly. Otherwise PostEmployeeRecord posts with the
        // dialog as owner, and the own status is refreshed.
        if (FPostOnly) {
            PostEmployeeRow();
        } else {
            PostEmployeeRecord(this);
            // A record still not browsing after PostEmployeeRecord was not posted. The dialog then
            // stays open with the edit kept, so the user can change the hot key or cancel.
            if (d.TableEmp->State() != dsBrowse) {
                ShowError(QStringLiteral("Your status is not saved yet: one of your hot keys cannot be registered. "
                                         "Change the hot key and press OK again, or press Cancel."));
                return;
            }
            refreshMyStatus();
        }
        SetModalResult(mrOk);
    } else if (sender == BitBtnCalendar) {
        StopCountdown();
        const TDateTime current = d.TableEmpEmpReturn->AsDateTime();
        const TDateTime chosen = ShowReturnDialog(this, false, current);
        // ShowReturnDialog returns current unchanged on Cancel, so an equal value means there is
        // nothing to store or stamp.
        if (chosen != current) {
            d.TableEmpEmpReturn->SetAsDateTime(chosen);
            d.UpdateReturnText();
            LabelReturn->setText(d.TableEmpCalcReturn->AsString());
            d.StampLastUpdated();
        }
        EditRemark->setFocus();
    }
}

bool ShowStatusDialog(bool applyFirst, const QString &status, bool postOnly, bool countdown) {
    TDataMod &d = *DataMod;
    // The record enters edit before the try, so a failure inside it is undone by cancelOwnEdit.
    EditEmployeeRecord();
    QObject *owner = EmployeeEditHooks.ownerForm;
    std::unique_ptr<TFormStatus, ReleaseForm> form;
    try {
        const TStatusDialogStart start = StatusDialogStart(applyFirst, status);
        if (start.applyStatus) {
            d.TableEmpEmpStatus->SetAsString(status);
            d.ApplyStatusDefaults(status, true, false);
            // The return time is asked before the form exists, with the owner form as parent.
            if (start.askReturnTime) AskReturnTime(qobject_cast<QWidget *>(owner), start.focusReturnTime);
        }
        form.reset(new TFormStatus(owner));
        form->FPostOnly = postOnly;
        if (start.askReturnTime) form->SetActiveControl(form->EditRemark);
        const QString shown = d.TableEmpEmpStatus->AsString();
        // SelectStatus keeps the change handler from applying the status defaults a second time.
        form->SelectStatus(shown);
        form->BitBtnCalendar->setEnabled(ReturnButtonEnabledAtOpen(shown));
        form->LabelReturn->setText(d.TableEmpCalcReturn->AsString());
        form->EditRemark->setText(d.TableEmpEmpRemark->AsString());
        // The countdown starts last, after every setup change, so none of them stops it.
        if (countdown) form->StartCountdown();
    } catch (...) {
        // Nothing of the start stays: no lock held, and the own status's hooks running again.
        form.reset();
        try {
            cancelOwnEdit();
        } catch (...) {
        }
        throw;
    }
    const bool ok = form->ShowModal() == mrOk;
    // Kills a countdown still running when the dialog was cancelled.
    form->StopCountdown();
    // On OK the record was already posted by OnClick or WMTimer, so only a Cancel needs the edit
    // undone.
    if (!ok) {
        form.reset();
        cancelOwnEdit();
    }
    return ok;
}

void InstallStatusDialogs() {
    SetReturnDialogEntry(
        [](QWidget *owner, bool focusTime, TDateTime current) { return ShowReturnDialog(owner, focusTime, current); });
    // On leaving, with autoHome the Home status is applied first and the dialog confirms itself
    // after the countdown. OK only posts.
    RunLeaveStatusDialog = [](bool autoHome) { return ShowStatusDialog(autoHome, status::kHome, true, autoHome); };
    // In and Out from the toolbar, the tray or a hot key: the status applied first, the return time asked.
    SetOwnStatusDialogEntry([](const QString &status) { return ShowStatusDialog(true, status, false, false); });
}
