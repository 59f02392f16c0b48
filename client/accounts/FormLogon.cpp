/*
 * Builds the Logon dialog and keeps entries_ parallel to the name box's items, so the index the
 * type-ahead box finds maps to an account key and stored password. LoadUserList fills both lists.
 * OnChange follows the found index to lock or open the password box and to drop a saved-password
 * placeholder. OnClick resolves the name to one account, checks the password and closes with mrOk.
 * A saved password appears as a placeholder tied to one account key, and it counts only while that
 * key stays chosen and the box is untouched.
 */
#include "accounts/FormLogon.h"

#include "accounts/PasswordCoder.h"
#include "common/ACComboBox.h"
#include "common/ControlEditable.h"
#include "common/MessageBoxes.h"
#include "data/DataMod.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace zt::ui;

namespace {
// Stands in the password box for a saved password, which is never known in plain text.
const QString kPlaceholderText = QStringLiteral("********");
}  // namespace

TFormLogon::TFormLogon(QObject *owner) : TForm(owner, TBorderStyle::Dialog) {
    setObjectName(QStringLiteral("FormLogon"));
    setWindowTitle(QStringLiteral("Logon"));
    setProperty("HelpContext", 3);
    SetPosition(TPosition::ScreenCenter);
    EditName = new TACComboBox(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMinimumContentsLength(24);
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setMaxLength(11);
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxSavePassword = new QCheckBox(QStringLiteral("&Save Password"), this);
    CheckBoxSavePassword->setObjectName(QStringLiteral("CheckBoxSavePassword"));
    ButtonOK = new TButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->SetDefault(true);
    ButtonCancel = new TButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("&Name (Last, First):"), this);
    nameLabel->setBuddy(EditName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(EditPassword);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(EditName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(EditPassword, 1, 1);
    grid->addWidget(CheckBoxSavePassword, 2, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // OnChange runs on every change of the name text, so any code that adds items must have the
    // matching entry in place first.
    EditName->OnChange = [this](QObject *sender) { OnChange(sender); };
    ButtonOK->OnClick = [this](QObject *sender) { OnClick(sender); };
    // textEdited fires only for the user's own typing, not for setText, so ShowSavedPassword's own
    // text keeps the placeholder key.
    connect(EditPassword, &QLineEdit::textEdited, this, [this] { placeholderKey_ = kNobodyKey; });
    SetActiveControl(EditName);
}

void TFormLogon::LoadUserList() {
    TDataMod &d = *DataMod;
    EditName->clear();
    entries_.clear();
    // Each entry exists before its item: adding an item already changes the text.
    entries_.push_back({kAdminKey, d.TableMasterAdminPassword->AsString()});
    // The administrator's entry and item start both lists at index 0, before any employee is
    // inserted.
    EditName->addItem(kAdminName);
    zt::db::TTable *emp = d.TableEmpKey;
    // Employees added since the board last read its rows are accounts too.
    emp->Refresh();
    for (emp->First(); !emp->Eof(); emp->Next()) {
        const QString name = EmployeeLogonName(d.TableEmpKeyEmpLastName->AsString(), d.TableEmpKeyEmpFirstName->AsString());
        int index = 0;
        // FindItem reports in index the position where the name goes. The entry and the item are
        // inserted at the same index, so entries_[i] always describes item i.
        EditName->FindItem(index, name);
        entries_.insert(entries_.begin() + index, {d.TableEmpKeyEmpKey->AsInteger(), d.TableEmpKeyEmpPassword->AsString()});
        EditName->insertItem(index, name);
    }
    // Setting items moved the text; the caller sets the name.
    EditName->setEditText(QString());
}

void TFormLogon::ShowSavedPassword(int key) {
    // Only the placeholder text goes into the box, while FPassword stays as it was. OnClick
    // recognises the saved password by placeholderKey_ and not by this text.
    EditPassword->setText(kPlaceholderText);
    placeholderKey_ = key;
}

void TFormLogon::dropPlaceholder() {
    // Without a placeholder, the box holds what the user typed, and that text is kept.
    if (placeholderKey_ == kNobodyKey) return;
    placeholderKey_ = kNobodyKey;
    EditPassword->clear();
}

TSavedLogonChoice TFormLogon::Choice() const {
    // FPassword is the stored form that the last OnClick picked, so the choice means something
    // only after OK.
    return {EditName->currentText(), FPassword, CheckBoxSavePassword->isChecked()};
}

void TFormLogon::OnChange(QObject *) {
    const int found = EditName->FoundIndex;
    // A repeat of the same found index does nothing, so typing within one match keeps the password
    // state. The -2 start lets the first call through.
    if (found == FLastIndex) return;
    FLastIndex = found;
    // The placeholder belongs to the account it was shown for.
    if (found < 0 || entries_[found].Key != placeholderKey_) dropPlaceholder();
    // An unknown name keeps the password box open, because its account is looked up only at OK. A
    // listed account without a password locks the box and Save Password.
    const bool hasPassword = found < 0 || !IsNoPassword(entries_[found].Password);
    SetControlEditable(EditPassword, hasPassword);
    CheckBoxSavePassword->setEnabled(hasPassword);
}

bool TFormLogon::refuseSharedName(const QString &name, int key) {
    // The administrator (key 0) and no account are never refused here; only an employee key whose
    // name more than one record carries is refused.
    if (key <= 0 || CountEmployeesNamed(name) <= 1) return false;
    SetActiveControl(EditName);
    ShowError(SharedNameMessage(name));
    return true;
}

void TFormLogon::OnClick(QObject *) {
    TDataMod &d = *DataMod;
    const int found = EditName->FoundIndex;
    int key = kNobodyKey;
    if (found < 0) {
        // The lookup also makes the employee's TableEmp record current, so the password read below
        // is that employee's own.
        key = FindEmployeeByName(EditName->currentText());
        if (key == kNobodyKey) {
            SetActiveControl(EditName);
            ShowError(QStringLiteral("Incorrect name!"));
            return;
        }
        FPassword = key == kAdminKey ? d.TableMasterAdminPassword->AsString() : d.TableEmpEmpPassword->AsString();
    } else {
        const QString typed = EditName->currentText();
        if (typed != EditName->itemText(found)) {
            // Without an entry of exactly this text, its letter case cannot tell two accounts apart.
            if (EditName->CountSameText(typed) > 1) {
                SetActiveControl(EditName);
                ShowError(SharedNameMessage(typed));
                return;
            }
            // The item's own spelling replaces the typed one, so the name checked below, and saved
            // by Choice, is the listed one.
            EditName->setEditText(EditName->itemText(found));
        }
        key = entries_[found].Key;
        FPassword = entries_[found].Password;
    }
    const QString name = EditName->currentText();
    if (refuseSharedName(name, key)) return;
    // A placeholder still keyed to this account stands for the saved password, and the
    // typed-password check is skipped for it.
    const bool savedPasswordTaken = placeholderKey_ == key;
    if (!savedPasswordTaken && !TypedPasswordPasses(FPassword, EditPassword->text())) {
        SetActiveControl(EditPassword);
        ShowError(QStringLiteral("Incorrect password!"));
        return;
    }
    // The record of exactly the account whose password was checked becomes current for the logon.
    if (found >= 0 && FindEmployeeByName(name) != key) {
        SetActiveControl(EditName);
        ShowError(QStringLiteral("Incorrect name!"));
        return;
    }
    SetModalResult(mrOk);
}
