/*
 * Builds and runs the modal Groups dialog over DataMod's group-name table, and deletes a group
 * together with its memberships. The buttons and the Insert, Delete and F2 keys act on that table.
 * After Refresh, Post or Cancel, the membership table is refreshed and the group tabs are rebuilt
 * through a hook. ShowGroupForm registers the dialog for its modal run, then cancels any insert or
 * edit left open. DeleteGroup works in one transaction while the master record is held in edit
 * state, and undoes all of it on failure.
 */
#include "office/FormGroups.h"

#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "data/EmployeeEdit.h"
#include "data/UndoStep.h"
#include "office/ListDialogHooks.h"
#include "office/ListDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace zt::ui;
using namespace zt::db;

namespace {

// The settings section for the dialog size.
const QString kSection = QStringLiteral("Group");
const QString kRecord = QStringLiteral("Group");

// Both hooks may be unset; then nothing happens.
void updateGroupButtons() {
    if (DataMod->Hooks.updateGroupButtons) DataMod->Hooks.updateGroupButtons();
}

void buildGroupTabs(bool keepPosition, bool forcedRefresh) {
    if (ListDialogHooks.buildGroupTabs) ListDialogHooks.buildGroupTabs(keepPosition, forcedRefresh);
}

// After a Refresh, Post or Cancel: the memberships show current group names and the tabs follow the table.
void commonStep() {
    DataMod->TableEmpGroup->Refresh();
    buildGroupTabs(true, true);
}

}  // namespace

TFormGroup::TFormGroup(QObject *owner) : TForm(owner) {
    SetUpListDialog(this, QStringLiteral("FormGroup"), QStringLiteral("Groups"));
    TDataMod &d = *DataMod;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    RecordButtons buttons;
    layout->addLayout(MakeRecordButtons(this, QStringLiteral("Group"), kRecord, buttons));
    // The six buttons are taken by index in this order, and OnClick tells them apart by pointer.
    BitBtnGroupInsert = buttons[0];
    BitBtnGroupDelete = buttons[1];
    BitBtnGroupEdit = buttons[2];
    BitBtnGroupRefresh = buttons[3];
    BitBtnGroupPost = buttons[4];
    BitBtnGroupCancel = buttons[5];
    for (TButton *button : buttons) button->OnClick = [this](QObject *sender) { OnClick(sender); };

    DBEditGroup = new TDBEdit(this);
    DBEditGroup->setObjectName(QStringLiteral("DBEditGroup"));
    DBEditGroup->SetDataSource(d.DataSourceGroup);
    DBEditGroup->SetDataField(QStringLiteral("GroupName"));
    LabelGroup = new QLabel(QStringLiteral("&Group:"), this);
    LabelGroup->setObjectName(QStringLiteral("LabelGroup"));
    LabelGroup->setBuddy(DBEditGroup);
    auto *field = new QHBoxLayout;
    field->addWidget(LabelGroup);
    field->addWidget(DBEditGroup, 1);
    layout->addLayout(field);

    DBGridGroup = new TDBGrid(this);
    DBGridGroup->setObjectName(QStringLiteral("DBGridGroup"));
    DBGridGroup->SetDataSource(d.DataSourceGroup);
    DBGridGroup->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        OnKeyDown(sender, key, shift);
    };
    layout->addWidget(DBGridGroup, 1);
    FitGridColumns(DBGridGroup);

    ButtonClose = AddCloseButton(this, layout);

    // Tab order runs on from the last record button to the edit, the grid and Close.
    QWidget::setTabOrder(BitBtnGroupCancel, DBEditGroup);
    QWidget::setTabOrder(DBEditGroup, DBGridGroup);
    QWidget::setTabOrder(DBGridGroup, ButtonClose);

    // Button states are recomputed on every activation.
    OnActivate = [](QObject *) { updateGroupButtons(); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) { OnCloseQueryHandler(sender, canClose); };
    OnDestroy = [this](QObject *) { WriteDialogSize(this, kSection); };
    SetActiveControl(DBGridGroup);
    SetClientSize(207, 260);
    // Read after SetClientSize, so a stored size replaces 207 by 260.
    ReadDialogSize(this, kSection);
}

TFormGroup::~TFormGroup() { DoDestroy(); }

void TFormGroup::OnClick(QObject *sender) {
    TTable &table = *DataMod->TableGroupName;
    if (sender == BitBtnGroupInsert) {
        table.Insert();
    } else if (sender == BitBtnGroupDelete) {
        DeleteGroup();
    } else if (sender == BitBtnGroupEdit) {
        table.Edit();
    } else if (sender == BitBtnGroupRefresh) {
        table.Refresh();
        commonStep();
    } else if (sender == BitBtnGroupPost) {
        table.Post();
        commonStep();
    } else if (sender == BitBtnGroupCancel) {
        table.Cancel();
        commonStep();
    }
}

void TFormGroup::OnKeyDown(QObject *, int &key, Qt::KeyboardModifiers) {
    TTable &table = *DataMod->TableGroupName;
    // Each key works only while its button is enabled, so the keyboard cannot do what the button
    // state forbids.
    if (key == Qt::Key_Insert) {
        if (BitBtnGroupInsert->isEnabled()) table.Insert();
    } else if (key == Qt::Key_Delete) {
        if (BitBtnGroupDelete->isEnabled()) DeleteGroup();
    } else if (key == Qt::Key_F2) {
        if (BitBtnGroupEdit->isEnabled()) table.Edit();
    }
}

void TFormGroup::OnCloseQueryHandler(QObject *, bool &canClose) {
    canClose = ListDialogCanClose(DataMod->TableGroupName->State(), kRecord);
}

void ShowGroupForm(QObject *owner) {
    TDataMod &d = *DataMod;
    // The dialog opens on the first group.
    d.TableGroupName->First();
    auto *form = new TFormGroup(owner);
    {
        // The registration lasts only for the modal run and the release.
        RegisteredListDialog<TFormGroup> registered(&TListDialogHooks::groupDialog, form);
        // Also here: a display without a window manager may never activate the dialog.
        updateGroupButtons();
        form->ShowModal();
        form->Release();
    }
    // An insert or edit left open was given up in the close query.
    if (d.TableGroupName->State() == dsBrowse) return;
    // Tabs are rebuilt without keeping their position, unlike after commonStep.
    d.TableGroupName->Cancel();
    d.TableEmpGroup->Refresh();
    buildGroupTabs(false, true);
}

void DeleteGroup() {
    TDataMod &d = *DataMod;
    // All employees are shown first.
    if (EmployeeEditHooks.showAllEmployees) EmployeeEditHooks.showAllEmployees();
    // The master record's edit state holds the office lock for the whole delete. It is cancelled
    // rather than posted at the end.
    d.TableMaster->Edit();
    TDatabase &db = *d.TableGroupName->Database();
    // Read before the group row is deleted.
    const int key = d.TableGroupNameGroupKey->AsInteger();
    try {
        db.StartTransaction();
        // Every employee's memberships of the group, in group order.
        TTable memberships(&db);
        memberships.SetTableName(kEmpGroupTable);
        memberships.SetIndexName(QStringLiteral("groupemp"));
        TField *groupKey = memberships.AddField(QStringLiteral("GroupKey"), FieldType::Integer);
        memberships.AddField(QStringLiteral("EmpKey"), FieldType::Integer);
        memberships.Open();
        // The loop relies on FindNearest landing on the first row at or after the key, and on each
        // Delete leaving the cursor on the next row. It stops at another group's first row or at
        // the end; a group with no members deletes none.
        memberships.FindNearest({key});
        while (!memberships.Eof() && groupKey->AsInteger() == key) memberships.Delete();
        // The group row goes last, in the same transaction as its memberships.
        d.TableGroupName->Delete();
        db.Commit();
    } catch (...) {
        // Nothing of the delete stays; the tables show what is stored, and the office lock is let go.
        UndoStep([&] { db.Rollback(); });
        UndoStep([&] { d.TableGroupName->Refresh(); });
        UndoStep([&] { d.TableMaster->Cancel(); });
        throw;
    }
    // The master was edited only for the lock; nothing of it is posted.
    d.TableMaster->Cancel();
    d.TableEmpGroup->Refresh();
    // Keeps the tab position but does not force a refresh.
    buildGroupTabs(true, false);
}
