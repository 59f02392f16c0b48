/*
 * Builds the Holidays dialog over DataMod's holiday table and runs it modally. The constructor
 * lays out the shared record buttons, the date and name edits and the grid, and sends button
 * clicks and grid keys to OnClick and OnKeyDown. Delete, Edit, Post and Cancel add days to
 * DBEditDate's blocked set or remove them from it, so the set matches the table. FOldDay carries a
 * row's date from Edit to a later Cancel. ShowHolidayForm fills the blocked days before the dialog
 * is shown, and the list rules know the form only while `registered` is in scope.
 */
#include "office/FormHolidays.h"

#include "data/DataMod.h"
#include "office/ListDialogHooks.h"
#include "office/ListDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace zt::ui;
using zt::datetime::TDateTime;

namespace {

// The settings section for the dialog size. kRecord is the record word used in the button hints
// and the close question.
const QString kSection = QStringLiteral("Holiday");
const QString kRecord = QStringLiteral("Holiday");
}  // namespace

TFormHoliday::TFormHoliday(QObject *owner) : TForm(owner) {
    SetUpListDialog(this, QStringLiteral("FormHoliday"), QStringLiteral("Holidays"));
    TDataMod &d = *DataMod;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    RecordButtons buttons;
    layout->addLayout(MakeRecordButtons(this, QStringLiteral("Holiday"), kRecord, buttons));
    BitBtnHolidayInsert = buttons[0];
    BitBtnHolidayDelete = buttons[1];
    BitBtnHolidayEdit = buttons[2];
    BitBtnHolidayRefresh = buttons[3];
    BitBtnHolidayPost = buttons[4];
    BitBtnHolidayCancel = buttons[5];
    // One handler serves all six buttons. OnClick tells them apart by comparing sender with the
    // stored pointers.
    for (TButton *button : buttons) button->OnClick = [this](QObject *sender) { OnClick(sender); };

    DBEditDate = new zt::controls::TDBDateEdit(this);
    DBEditDate->setObjectName(QStringLiteral("DBEditDate"));
    DBEditDate->SetDateFormat(QStringLiteral("ddd mmmdd \"'\"yy"));
    DBEditDate->SetWorkDaysMask(0);
    DBEditDate->SetDataSource(d.DataSourceHoliday);
    DBEditDate->SetDataField(QStringLiteral("Day"));
    DBEditName = new TDBEdit(this);
    DBEditName->setObjectName(QStringLiteral("DBEditName"));
    DBEditName->SetDataSource(d.DataSourceHoliday);
    DBEditName->SetDataField(QStringLiteral("HolidayName"));
    auto *fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    LabelDate = new QLabel(QStringLiteral("&Date:"), this);
    LabelDate->setObjectName(QStringLiteral("LabelDate"));
    LabelDate->setBuddy(DBEditDate);
    LabelName = new QLabel(QStringLiteral("&Name:"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setBuddy(DBEditName);
    fields->addWidget(LabelDate, 0, 0);
    fields->addWidget(DBEditDate, 0, 1);
    fields->addWidget(LabelName, 1, 0);
    fields->addWidget(DBEditName, 1, 1);
    layout->addLayout(fields);

    DBGridHoliday = new TDBGrid(this);
    DBGridHoliday->setObjectName(QStringLiteral("DBGridHoliday"));
    DBGridHoliday->SetDataSource(d.DataSourceHoliday);
    DBGridHoliday->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        OnKeyDown(sender, key, shift);
    };
    layout->addWidget(DBGridHoliday, 1);
    FitGridColumns(DBGridHoliday);

    ButtonClose = AddCloseButton(this, layout);

    QWidget::setTabOrder(BitBtnHolidayCancel, DBEditDate);
    QWidget::setTabOrder(DBEditDate, DBEditName);
    QWidget::setTabOrder(DBEditName, DBGridHoliday);
    QWidget::setTabOrder(DBGridHoliday, ButtonClose);

    OnCloseQuery = [this](QObject *sender, bool &canClose) { OnCloseQueryHandler(sender, canClose); };
    OnDestroy = [this](QObject *) { WriteDialogSize(this, kSection); };
    SetClientSize(272, 248);
    // This runs after SetClientSize, so a stored size overrides 272 by 248 and a missing one keeps
    // it.
    ReadDialogSize(this, kSection);
}

TFormHoliday::~TFormHoliday() { DoDestroy(); }

void TFormHoliday::OnClick(QObject *sender) {
    TDataMod &d = *DataMod;
    zt::db::TTable &table = *d.TableHoliday;
    if (sender == BitBtnHolidayInsert) {
        table.Insert();
        // The calendar opens at once, so a new row starts with its date.
        DBEditDate->DropDown();
    } else if (sender == BitBtnHolidayDelete) {
        // The date is read before Delete, while the row is still current. That day then leaves the
        // blocked set and can be picked for another row.
        FOldDay = d.TableHolidayDay->AsDateTime();
        table.Delete();
        DBEditDate->RemoveHoliday(FOldDay);
    } else if (sender == BitBtnHolidayEdit) {
        startEdit();
        SetActiveControl(DBEditDate);
    } else if (sender == BitBtnHolidayRefresh) {
        // Other clients' holidays are blocked or released only when the dialog is opened again.
        table.Refresh();
    } else if (sender == BitBtnHolidayPost) {
        table.Post();
        // The posted date joins the blocked days, so no other row can take it.
        DBEditDate->AddHoliday(d.TableHolidayDay->AsDateTime());
    } else if (sender == BitBtnHolidayCancel) {
        // The state is taken before Cancel, which leaves edit state. Only an edit blocks FOldDay
        // again, because startEdit had freed it: editing the 25th frees the 25th, and Cancel
        // blocks it again. A cancelled insert had blocked nothing.
        const bool editing = table.State() == zt::db::dsEdit;
        table.Cancel();
        if (editing) DBEditDate->AddHoliday(FOldDay);
    }
}

void TFormHoliday::startEdit() {
    DataMod->TableHoliday->Edit();
    // Read after Edit() from the row being edited, so Cancel can block it again.
    FOldDay = DataMod->TableHolidayDay->AsDateTime();
    // The row's own date can be picked again.
    DBEditDate->RemoveHoliday(FOldDay);
}

void TFormHoliday::OnKeyDown(QObject *, int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Insert) {
        if (BitBtnHolidayInsert->isEnabled()) OnClick(BitBtnHolidayInsert);
    } else if (key == Qt::Key_Delete) {
        if (BitBtnHolidayDelete->isEnabled()) OnClick(BitBtnHolidayDelete);
    } else if (key == Qt::Key_F2) {
        // F2 starts the edit without going through OnClick, so the focus stays in the grid instead
        // of moving to DBEditDate.
        if (BitBtnHolidayEdit->isEnabled()) startEdit();
    }
}

void TFormHoliday::OnCloseQueryHandler(QObject *, bool &canClose) {
    canClose = ListDialogCanClose(DataMod->TableHoliday->State(), kRecord);
}

void ShowHolidayForm(QObject *owner) {
    TDataMod &d = *DataMod;
    auto *form = new TFormHoliday(owner);
    {
        // The hook gets the form now and gets null when this scope ends, even when the load
        // throws.
        RegisteredListDialog<TFormHoliday> registered(&TListDialogHooks::holidayDialog, form);
        try {
            // Each loaded day goes to AddHoliday, which fills the calendar's blocked set before
            // the dialog shows.
            d.LoadHolidays([form](TDateTime day) { return form->DBEditDate->AddHoliday(day); });
            if (d.Hooks.updateHolidayButtons) d.Hooks.updateHolidayButtons();
        } catch (...) {
            // Never shown: it goes at once, and nothing of it stays open or alive.
            delete form;
            // The rethrow unwinds `registered`, which then passes null to the hook.
            throw;
        }
        form->ShowModal();
        form->Release();
    }
    // An insert or edit left open was given up in the close query.
    if (d.TableHoliday->State() != zt::db::dsBrowse) d.TableHoliday->Cancel();
}
