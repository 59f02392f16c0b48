#include "office/DefaultsDialog.h"

#include "office/DialogButtons.h"
#include "office/HotKeysDialog.h"
#include "office/WorkWeekDialog.h"

#include "common/ControlEditable.h"
#include "data/DataMod.h"
#include "data/UndoStep.h"

#include "datetime/DateTime.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace zt::ui;
using namespace zt::datetime;

namespace {

template <class T>
T *named(T *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A number edit changed only through its up-down.
void number(QWidget *parent, QLineEdit *&edit, TUpDown *&upDown, const char *editName, const char *upDownName,
            int min, int max, int step, int position) {
    edit = named(new QLineEdit(parent), editName);
    SetTag(edit, 1);
    edit->setReadOnly(true);
    edit->setMaximumWidth(40);
    upDown = named(new TUpDown(parent), upDownName);
    upDown->SetRange(min, max);
    upDown->SetIncrement(step);
    upDown->SetPosition(position);
    upDown->SetAssociate(edit);
}

// The up-down sits inside its edit.
QLayout *pair(QWidget *edit) {
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    row->addStretch(1);
    return row;
}

QLabel *captionLabel(const char *name, const QString &caption, QWidget *buddy, QWidget *parent) {
    auto *l = named(new QLabel(caption, parent), name);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

TFormDefaults::TFormDefaults(QObject *owner, bool editable) : TForm(owner, TBorderStyle::Dialog), FEditable(editable) {
    setObjectName(QStringLiteral("FormDefaults"));
    setWindowTitle(QStringLiteral("New Employee Defaults"));
    setProperty("HelpContext", 2);
    SetPosition(TPosition::ScreenCenter);
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // Created in the tab order of the panel.
    EditArrivalTime = named(new zt::controls::TTimeEdit(Panel1), "EditArrivalTime");
    number(Panel1, EditLunchDuration, UpDownLunchDuration, "EditLunchDuration", "UpDownLunchDuration", 5, 90, 5, 5);
    CheckBoxPrivileged = named(new QCheckBox(QStringLiteral("&Privileged"), Panel1), "CheckBoxPrivileged");
    ButtonWorkWeek = named(new TButton(QStringLiteral("W&ork Week..."), Panel1), "ButtonWorkWeek");
    number(Panel1, EditIdleTime, UpDownIdleTime, "EditIdleTime", "UpDownIdleTime", 1, 59, 1, 10);
    CheckBoxMarkIdle = named(new QCheckBox(QStringLiteral("Mar&k Idle"), Panel1), "CheckBoxMarkIdle");
    CheckBoxAutoDesk = named(new QCheckBox(QStringLiteral("A&uto Desk"), Panel1), "CheckBoxAutoDesk");
    number(Panel1, EditBreakDuration, UpDownBreakDuration, "EditBreakDuration", "UpDownBreakDuration", 5, 45, 5, 5);
    ButtonHotKeys = named(new TButton(QStringLiteral("Hotke&ys..."), Panel1), "ButtonHotKeys");
    Label7 = captionLabel("Label7", QStringLiteral("&Arrival Time:"), EditArrivalTime, Panel1);
    Label9 = captionLabel("Label9", QStringLiteral("Lunch &Duration:"), EditLunchDuration, Panel1);
    Label1 = captionLabel("Label1", QStringLiteral("&Break Duration:"), EditBreakDuration, Panel1);
    Label2 = captionLabel("Label2", QStringLiteral("&Idle Time:"), EditIdleTime, Panel1);

    auto *grid = new QGridLayout(Panel1);
    grid->setColumnMinimumWidth(2, 12);
    // Left: arrival, lunch, Privileged, Work Week; right: idle, Mark Idle, Auto Desk, break, Hotkeys.
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(EditArrivalTime, 0, 1);
    grid->addWidget(Label9, 1, 0);
    grid->addLayout(pair(EditLunchDuration), 1, 1);
    grid->addWidget(CheckBoxPrivileged, 2, 0, 1, 2);
    grid->addWidget(ButtonWorkWeek, 4, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label2, 0, 3);
    grid->addLayout(pair(EditIdleTime), 0, 4);
    grid->addWidget(CheckBoxMarkIdle, 1, 3, 1, 2);
    grid->addWidget(CheckBoxAutoDesk, 2, 3, 1, 2);
    grid->addWidget(Label1, 3, 3);
    grid->addLayout(pair(EditBreakDuration), 3, 4);
    grid->addWidget(ButtonHotKeys, 4, 3, 1, 2, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    AddOkCancelButtons(this, layout, ButtonOK, ButtonCancel);
    ButtonWorkWeek->OnClick = [this](QObject *sender) { OnClick(sender); };
    ButtonHotKeys->OnClick = [this](QObject *sender) { OnClick(sender); };
    SetActiveControl(EditArrivalTime);
}

void TFormDefaults::OnClick(QObject *sender) {
    if (sender == ButtonHotKeys)
        RunHotKeysDialog(this, FEditable, FHotKeyIn, FHotKeyHome, FHotKeyLunch, FHotKeyOut, FHotKeyDesk, FHotKeyBreak);
    else
        RunWorkWeekDialog(this, FEditable, FWorkDaysMask);
    EditArrivalTime->setFocus();
}

namespace {

// The defaults as the dialog shows them, to tell on OK which of them the user changed.
struct Defaults {
    int hour, minute, lunch, breakMinutes, idle;
    bool markIdle, autoDesk, privileged;
    int hotKeyIn, hotKeyHome, hotKeyLunch, hotKeyOut, hotKeyDesk, hotKeyBreak, workDaysMask;
};

Defaults storedDefaults(const TDataMod &d) {
    return {d.TableMasterDefHour->AsInteger(),      d.TableMasterDefMinute->AsInteger(),
            d.TableMasterDefLunch->AsInteger(),     d.TableMasterDefBreak->AsInteger(),
            d.TableMasterDefIdleTime->AsInteger(),  d.TableMasterDefMarkIdle->AsBoolean(),
            d.TableMasterDefAutoDesk->AsBoolean(),  d.TableMasterDefCanChangeStatus->AsBoolean(),
            d.TableMasterHotKeyIn->AsInteger(),     d.TableMasterHotKeyHome->AsInteger(),
            d.TableMasterHotKeyLunch->AsInteger(),  d.TableMasterHotKeyOut->AsInteger(),
            d.TableMasterHotKeyDesk->AsInteger(),   d.TableMasterHotKeyBreak->AsInteger(),
            d.TableMasterWorkDaysMask->AsInteger()};
}

Defaults shownDefaults(const TFormDefaults &f) {
    // Hours and minutes only: seconds never reach the master record.
    const TimeParts time = DecodeTime(f.EditArrivalTime->Time() - std::trunc(f.EditArrivalTime->Time()));
    return {time.hour,
            time.minute,
            f.UpDownLunchDuration->Position(),
            f.UpDownBreakDuration->Position(),
            f.UpDownIdleTime->Position(),
            f.CheckBoxMarkIdle->isChecked(),
            f.CheckBoxAutoDesk->isChecked(),
            f.CheckBoxPrivileged->isChecked(),
            f.FHotKeyIn,
            f.FHotKeyHome,
            f.FHotKeyLunch,
            f.FHotKeyOut,
            f.FHotKeyDesk,
            f.FHotKeyBreak,
            f.FWorkDaysMask};
}

// Writes into the master's edit buffer only the values that differ between what the dialog opened on and
// what it closed with, so that a default another workstation stored meanwhile is kept. The arrival time is
// one value: its hour and minute go together.
void writeChanged(TDataMod &d, const Defaults &was, const Defaults &now) {
    const auto integer = [](zt::db::TField *field, int before, int after) {
        if (after != before) field->SetAsInteger(after);
    };
    const auto boolean = [](zt::db::TField *field, bool before, bool after) {
        if (after != before) field->SetAsBoolean(after);
    };
    if (now.hour != was.hour || now.minute != was.minute) {
        d.TableMasterDefHour->SetAsInteger(now.hour);
        d.TableMasterDefMinute->SetAsInteger(now.minute);
    }
    integer(d.TableMasterDefLunch, was.lunch, now.lunch);
    integer(d.TableMasterDefBreak, was.breakMinutes, now.breakMinutes);
    integer(d.TableMasterDefIdleTime, was.idle, now.idle);
    boolean(d.TableMasterDefMarkIdle, was.markIdle, now.markIdle);
    boolean(d.TableMasterDefAutoDesk, was.autoDesk, now.autoDesk);
    boolean(d.TableMasterDefCanChangeStatus, was.privileged, now.privileged);
    integer(d.TableMasterHotKeyIn, was.hotKeyIn, now.hotKeyIn);
    integer(d.TableMasterHotKeyHome, was.hotKeyHome, now.hotKeyHome);
    integer(d.TableMasterHotKeyLunch, was.hotKeyLunch, now.hotKeyLunch);
    integer(d.TableMasterHotKeyBreak, was.hotKeyBreak, now.hotKeyBreak);
    integer(d.TableMasterHotKeyOut, was.hotKeyOut, now.hotKeyOut);
    integer(d.TableMasterHotKeyDesk, was.hotKeyDesk, now.hotKeyDesk);
    integer(d.TableMasterWorkDaysMask, was.workDaysMask, now.workDaysMask);
}

}  // namespace

void RunDefaultsDialog(QObject *owner, bool editable) {
    TDataMod &d = *DataMod;
    // The values as stored now, not as this client read them at its start. A master record in edit state
    // is this client's own, under its lock: as stored, with this client's pending changes.
    d.TableMaster->Refresh();
    const Defaults opened = storedDefaults(d);
    // A stored hour or minute out of range raises here, before any form exists.
    const TDateTime arrival = EncodeTimeChecked(opened.hour, opened.minute);
    auto *dialog = new TFormDefaults(owner, editable);
    // Released however this ends, a failed write included.
    const std::unique_ptr<TFormDefaults, void (*)(TFormDefaults *)> release(dialog, [](TFormDefaults *f) { f->Release(); });
    dialog->EditArrivalTime->SetTime(arrival);
    dialog->UpDownLunchDuration->SetPosition(opened.lunch);
    dialog->UpDownBreakDuration->SetPosition(opened.breakMinutes);
    dialog->UpDownIdleTime->SetPosition(opened.idle);
    dialog->CheckBoxMarkIdle->setChecked(opened.markIdle);
    dialog->CheckBoxAutoDesk->setChecked(opened.autoDesk);
    dialog->CheckBoxPrivileged->setChecked(opened.privileged);
    dialog->FHotKeyIn = opened.hotKeyIn;
    dialog->FHotKeyHome = opened.hotKeyHome;
    dialog->FHotKeyLunch = opened.hotKeyLunch;
    dialog->FHotKeyOut = opened.hotKeyOut;
    dialog->FHotKeyDesk = opened.hotKeyDesk;
    dialog->FHotKeyBreak = opened.hotKeyBreak;
    dialog->FWorkDaysMask = opened.workDaysMask;
    if (!editable) {
        SetControlEditable(dialog->EditArrivalTime, false);
        dialog->UpDownLunchDuration->setEnabled(false);
        SetControlEditable(dialog->EditLunchDuration, false);
        dialog->UpDownBreakDuration->setEnabled(false);
        SetControlEditable(dialog->EditBreakDuration, false);
        dialog->UpDownIdleTime->setEnabled(false);
        SetControlEditable(dialog->EditIdleTime, false);
        dialog->CheckBoxMarkIdle->setEnabled(false);
        dialog->CheckBoxAutoDesk->setEnabled(false);
        dialog->CheckBoxPrivileged->setEnabled(false);
        ShowOnlyCloseButton(dialog->ButtonOK, dialog->ButtonCancel);
    }
    if (dialog->ShowModal() != mrOk) return;

    const Defaults closed = shownDefaults(*dialog);
    // The edit reads the master again under its lock; what it holds then stays unless changed here.
    d.EditMaster();
    const bool locked = !d.FMasterWasEditing;
    try {
        writeChanged(d, opened, closed);
        d.PostMaster();
    } catch (...) {
        // A master left in edit state would keep the office-wide lock until this client exits. An edit
        // someone else in this client holds is theirs to end.
        if (locked && d.TableMaster->State() == zt::db::dsEdit) UndoStep([&] { d.TableMaster->Cancel(); });
        throw;
    }
}
