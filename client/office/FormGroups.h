#pragma once
// The "Groups" dialog: the groups the board's tabs show, inserted, renamed and deleted by the
// administrator. Every committed change brings the current employee's memberships up to date and rebuilds
// the board's group tabs (ListDialogHooks); who may change groups is decided by the board's list rules.

#include "ui/Controls.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

class QLabel;

class TFormGroup : public zt::ui::TForm {
    Q_OBJECT
public:
    explicit TFormGroup(QObject *owner);
    ~TFormGroup() override;

    zt::ui::TButton *BitBtnGroupInsert, *BitBtnGroupDelete, *BitBtnGroupEdit, *BitBtnGroupRefresh,
        *BitBtnGroupPost, *BitBtnGroupCancel;
    QLabel *LabelGroup;
    zt::ui::TDBEdit *DBEditGroup;
    zt::ui::TDBGrid *DBGridGroup;
    zt::ui::TButton *ButtonClose;

    // The six record buttons.
    void OnClick(QObject *sender);
    // Insert, Delete and F2 of the grid act while their buttons are enabled.
    void OnKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void OnCloseQueryHandler(QObject *sender, bool &canClose);
};

// Runs the dialog modally over the group table.
void ShowGroupForm(QObject *owner);

// Deletes the current group of TableGroupName with every employee's memberships of it, under the
// office-wide master lock, after the board was set to all groups and presences. The memberships and the
// group go in one transaction: a failure at any step leaves them all stored, lets go of the master lock and
// travels on.
void DeleteGroup();
