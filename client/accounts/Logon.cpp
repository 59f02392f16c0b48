/*
 * Carries out logons and own-password changes over the data module's tables. DoLogon reads the
 * accounts again, reads the saved logon, and either logs on directly or shows the Logon dialog,
 * handing the outcome to PerformLogon. PerformLogon stages the saved-logon settings in a
 * RegWriteGroup and stores them only after the logon has gone through. FindEmployeeByName makes
 * the named employee's TableEmp record current, and CheckPassword, logOnEmployee and
 * ChangeOwnPassword read that current record, so the lookup must come first. The board's reactions
 * arrive through LogonHooks and EmployeeEditHooks, and an unset hook is skipped.
 */
#include "accounts/Logon.h"

#include "accounts/FormLogon.h"
#include "accounts/PasswordCoder.h"
#include "accounts/PasswordDialogs.h"
#include "common/ACComboBox.h"
#include "common/MessageBoxes.h"
#include "data/DataMod.h"
#include "data/DatabaseSchema.h"
#include "data/EmployeeEdit.h"
#include "session/NetworkUserName.h"
#include "settings/AppSettings.h"
#include "status/PresenceHooks.h"
#include "status/StatusRules.h"

#include <QCheckBox>

using zt::db::dsBrowse;

// Empty until the board sets it, so a logon calls none of these hooks.
TLogonHooks LogonHooks;

namespace {

const QString kLogonUser = QStringLiteral("Logon\\User");
const QString kLogonSavePassword = QStringLiteral("Logon\\Save Password");
const QString kLogonPassword = QStringLiteral("Logon\\Password");
const QString kLogonNetUser = QStringLiteral("Logon\\NetUser");

std::optional<QString> networkUserName() {
    if (std::optional<std::string> name = zt::session::NetworkUserName()) return QString::fromStdString(*name);
    return std::nullopt;
}

void call(const std::function<void()> &hook) {
    if (hook) hook();
}
void updateMainControls() {
    if (EmployeeEditHooks.updateMainControls) EmployeeEditHooks.updateMainControls(false);
}
QObject *dialogOwner() { return EmployeeEditHooks.ownerForm; }

void setUser(const QString &name, int key) {
    DataMod->FUserName = name;
    DataMod->FUserKey = key;
}

// Logs nobody on: an empty name and kNobodyKey, then the controls and caption follow.
void showNobody() {
    setUser(QString(), kNobodyKey);
    updateMainControls();
    call(LogonHooks.updateCaption);
}

// The activity library, the own hot keys and the tray Status menu are let go.
void releaseOwnPresence() {
    UnloadIdleHooks();
    UnregisterHotKeys();
    HideTrayStatusMenu();
}

void logOnAdministrator(RegWriteGroup &saved, bool save) {
    TDataMod &d = *DataMod;
    setUser(kAdminName, kAdminKey);
    updateMainControls();
    call(LogonHooks.updateCaption);
    // Decided before the password dialog, so the getting-started notes still show when the first
    // password is cancelled or was set elsewhere.
    const bool firstTime = d.TableMasterAdminPassword->AsString().isEmpty();
    if (firstTime) {
        QString password;
        // The edit reads the master again under its lock: a first password that another workstation set
        // meanwhile is kept.
        bool setElsewhere = false;
        // A cancelled dialog leaves the password empty, so the next DoLogon logs the administrator
        // on again without a dialog.
        if (ShowSetPasswordDialog(dialogOwner(), password))
            d.ChangeMaster([&] {
                setElsewhere = !d.TableMasterAdminPassword->AsString().isEmpty();
                // Encoded with the administrator's key, as each stored form here is encoded with
                // its own account key.
                if (!setElsewhere) d.TableMasterAdminPassword->SetAsString(EncodePassword(password, kAdminKey));
            });
        if (setElsewhere)
            ShowError(QStringLiteral("Another workstation has set the administrator's password meanwhile. "
                                     "That password stays; log on with it next time."));
    }
    // The staged choice is stored even when the first password was not set.
    if (save) saved.Store();
    ProductMessageBox(QStringLiteral("Warning! You are logged on as the administrator."), zt::ui::MB_ICONEXCLAMATION);
    if (firstTime) {
        AppMessageBox(QStringLiteral("1. Create Group, Holiday and Employee records.\r"
                                     "2. Run Zentary Client Installation on each computer that will run Zentary.\r"
                                     "\r"
                                     "The logon name for the administrator is 'admin'."),
                      QStringLiteral("Getting Started"), zt::ui::MB_OK);
    }
}

void logOnEmployee(const QString &name, RegWriteGroup &saved, bool save) {
    TDataMod &d = *DataMod;
    // Later lookups of the own record go by the name: it must name one employee only.
    if (CountEmployeesNamed(name) > 1) throw std::runtime_error(SharedNameMessage(name).toStdString());
    // When the activity library does not load, nobody is logged on, and no message is shown here.
    if (!LoadIdleHooks()) {
        showNobody();
        return;
    }
    try {
        // The key comes from TableEmp's current record, which the caller's FindEmployeeByName
        // selected.
        setUser(name, d.TableEmpEmpKey->AsInteger());
        updateMainControls();
        // The row stays in edit state from here until PostEmployeeRow, so the new password and the
        // status are posted together.
        EditEmployeeRow();
        if (IsNoPassword(d.TableEmpEmpPassword->AsString())) {
            QString password;
            if (ShowSetPasswordDialog(dialogOwner(), password)) {
                const QString stored = EncodePassword(password, d.FUserKey);
                d.TableEmpEmpPassword->SetAsString(stored);
                // A first password's stored form is saved with Save Password set to Yes, and save
                // is forced, so it is stored after success even without a dialog choice.
                saved.WriteString(kLogonPassword, stored).WriteString(kLogonSavePassword, QStringLiteral("Yes"));
                if (std::optional<QString> netUser = networkUserName()) saved.WriteString(kLogonNetUser, *netUser);
                save = true;
            }
        }
        // Any status other than new first shows who changed it; then the own status becomes the
        // desk status with its defaults.
        if (d.TableEmpEmpStatus->AsString() != status::kNew) call(LogonHooks.showStatusChangedBy);
        d.TableEmpEmpStatus->SetAsString(status::kDesk);
        d.ApplyStatusDefaults(status::kDesk, false, true);
        PostEmployeeRow();
    } catch (...) {
        // Nothing of the logon stays: no row left in edit state under its lock, no library, nobody.
        try {
            // The cancel has its own try, so a failing cancel cannot hide the original error,
            // which the rethrow below passes on.
            if (d.TableEmp->State() != dsBrowse) d.TableEmp->Cancel();
        } catch (...) {
        }
        UnloadIdleHooks();
        showNobody();
        throw;
    }
    // Reached only after the row was posted, so a failed logon stores no saved logon.
    if (save) saved.Store();
    call(LogonHooks.refreshMyStatus);
    // A refused key has had its message; the logon stands.
    RegisterHotKeys();
    ShowTrayStatusMenu();
}

}  // namespace

// Lets the own presence go and allows the logoff.
std::function<bool(bool autoHome)> RunLeaveStatusDialog = [](bool) {
    releaseOwnPresence();
    return true;
};

QString SharedNameMessage(const QString &name) {
    return QStringLiteral("Two employees are named %1. Rename one of them before logging on.").arg(name);
}

int FindEmployeeByName(const QString &name) {
    // A name that only looks like admin finds no account at all, rather than an employee.
    if (IsAdminName(name)) return kAdminKey;
    if (LooksLikeAdminName(name)) return kNobodyKey;
    TDataMod &d = *DataMod;
    const TLogonName split = SplitName(name);
    bool found = false;
    // The employee controls stay disabled while the board is reset and searched, and are enabled
    // again on both the error path and the normal path.
    d.DisableEmpControls();
    try {
        call(EmployeeEditHooks.showAllEmployees);
        // The key order follows the active index: first then last name under the first-name index,
        // otherwise last then first.
        found = d.TableEmp->IndexName() == kEmpIndexFirstName ? d.TableEmp->FindKey({split.first, split.last})
                                                              : d.TableEmp->FindKey({split.last, split.first});
    } catch (...) {
        d.EnableEmpControls();
        throw;
    }
    d.EnableEmpControls();
    // On a hit the table stays on that record, which callers read next.
    return found ? d.TableEmpEmpKey->AsInteger() : kNobodyKey;
}

int CountEmployeesNamed(const QString &name) {
    TDataMod &d = *DataMod;
    const TLogonName split = SplitName(name);
    zt::db::TTable *emp = d.TableEmpKey;
    // Read again so that rows another workstation added are counted. The comparison below is exact
    // and case-sensitive.
    emp->Refresh();
    int count = 0;
    for (emp->First(); !emp->Eof(); emp->Next())
        if (d.TableEmpKeyEmpLastName->AsString() == split.last && d.TableEmpKeyEmpFirstName->AsString() == split.first)
            ++count;
    return count;
}

void PerformLogon(const QString &name, const TSavedLogonChoice *choice) {
    RegWriteGroup saved = RegWriteGroup::App();
    // Without a choice nothing is staged and save is false, so only a first password set in
    // logOnEmployee is stored.
    if (choice) {
        saved.WriteString(kLogonUser, choice->user).WriteString(kLogonPassword, choice->stored);
        saved.WriteString(kLogonSavePassword, choice->savePassword ? QStringLiteral("Yes") : QStringLiteral("No"));
        // The network user is recorded only when the password is saved with the logon.
        if (choice->savePassword)
            if (std::optional<QString> netUser = networkUserName()) saved.WriteString(kLogonNetUser, *netUser);
    }
    if (IsAdminName(name)) {
        logOnAdministrator(saved, choice != nullptr);
    } else if (name.isEmpty()) {
        showNobody();
    } else {
        logOnEmployee(name, saved, choice != nullptr);
    }
}

bool ReadSavedLogon(QString &name, QString &stored) {
    // An absent Save Password setting counts as Yes. DecideSavedLogon may also ask for the current
    // network user to be recorded.
    name = NormalizeSavedName(ReadAppString(kLogonUser, QString()));
    stored = ReadAppString(kLogonPassword, QString());
    const std::optional<QString> netUser = networkUserName();
    const TSavedLogonUse use = DecideSavedLogon(ReadAppString(kLogonSavePassword, QStringLiteral("Yes")),
                                                ReadAppString(kLogonNetUser, QString()), netUser);
    if (use.storeNetUser) WriteAppString(kLogonNetUser, *netUser);
    return use.usable;
}

bool CheckPassword(int key, const QString &stored) {
    TDataMod &d = *DataMod;
    const QString account =
        key == kAdminKey ? d.TableMasterAdminPassword->AsString() : d.TableEmpEmpPassword->AsString();
    if (SavedPasswordPasses(account, stored)) return true;
    ShowError(QStringLiteral("Incorrect password!"));
    return false;
}

bool CheckSavedLogon(const QString &name, const QString &stored) {
    const int key = FindEmployeeByName(name);
    if (key == kNobodyKey) return false;
    // A shared employee name fails quietly here, without the message the dialog shows.
    if (key > 0 && CountEmployeesNamed(name) > 1) return false;
    return CheckPassword(key, stored);
}

bool ConfirmLeaveStatus(bool autoHome) {
    TDataMod &d = *DataMod;
    // The administrator (0) and nobody (-1) leave without being asked.
    if (d.FUserKey < 1) return true;
    // When the own record is not found, the status is empty and the logoff goes on.
    const QString status = FindEmployeeByName(d.FUserName) < 1 ? QString() : d.TableEmpEmpStatus->AsString();
    if (status.isEmpty() || status == status::kOut || status == status::kLunch || status == status::kBreak ||
        status == status::kHome) {
        releaseOwnPresence();
        return true;
    }
    return RunLeaveStatusDialog(autoHome);
}

// The passwords a logon checks are the server's: another workstation may have set or changed one since
// this one last read the board.
void readAccountsAgain() {
    TDataMod &d = *DataMod;
    d.TableMaster->Refresh();
    // TableEmp is read again only while browsing, leaving a row being edited untouched.
    if (d.TableEmp->State() == dsBrowse) d.TableEmp->Refresh();
}

void DoLogon(TLogonOccasion occasion) {
    TDataMod &d = *DataMod;
    readAccountsAgain();
    const QString adminPassword = d.TableMasterAdminPassword->AsString();
    // With no administrator password yet, the administrator is logged on without any dialog.
    if (adminPassword.isEmpty()) {
        PerformLogon(kAdminName);
        return;
    }
    QString name, stored;
    const bool saving = ReadSavedLogon(name, stored);
    int key = FindEmployeeByName(name);
    // A shared name logs no one on by itself, and shows no saved password.
    if (key > 0 && CountEmployeesNamed(name) > 1) key = kNobodyKey;
    bool prefill = false;
    if (key == kAdminKey) {
        prefill = PrefillsSavedPassword(saving, adminPassword, stored);
    } else if (d.TableEmp->RecordCount() == 0) {
        name = kAdminName;
        key = kAdminKey;
    } else if (key > 0) {
        const QString account = d.TableEmpEmpPassword->AsString();
        // A passwordless employee is logged on directly only at start-up; a logon the user asks
        // for still shows the dialog.
        if (IsNoPassword(account) && occasion == TLogonOccasion::StartUp) {
            PerformLogon(name);
            return;
        }
        prefill = PrefillsSavedPassword(saving, account, stored);
    }
    // Nobody is logged on while the dialog is open, so Cancel leaves nobody.
    PerformLogon(QString());

    auto *dialog = new TFormLogon(dialogOwner());
    TSavedLogonChoice choice;
    bool ok = false;
    try {
        dialog->LoadUserList();
        // The placeholder is set before Change. For a saved name whose entry has key 7,
        // ShowSavedPassword(7) sets the placeholder key to 7, and then OnChange finds that entry
        // with key 7 and keeps it.
        if (prefill) dialog->ShowSavedPassword(key);
        dialog->CheckBoxSavePassword->setChecked(saving);
        dialog->EditName->setEditText(name);
        dialog->EditName->Change();
        ok = dialog->ShowModal() == zt::ui::mrOk;
        if (ok) choice = dialog->Choice();
    } catch (...) {
        // The dialog is deleted on both paths before the result is used.
        delete dialog;
        throw;
    }
    delete dialog;
    // For an employee, PerformLogon reads the record that OnClick's FindEmployeeByName left
    // current.
    if (ok) PerformLogon(choice.user, &choice);
}

void ChangeOwnPassword(QObject *owner) {
    TDataMod &d = *DataMod;
    readAccountsAgain();
    if (d.FUserKey == kAdminKey) {
        const QString stored = d.TableMasterAdminPassword->AsString();
        QString password;
        // The password is compared with the stored form it was read as, and nothing is written
        // when they match.
        if (!RunChangePasswordDialog(owner, stored, password) || PasswordMatches(password, stored)) return;
        // Under the master's lock, a password that changed since it was read aborts with an error
        // instead of being overwritten.
        d.ChangeMaster([&] {
            if (d.TableMasterAdminPassword->AsString() != stored)
                throw std::runtime_error("The password was changed on another workstation. Try again.");
            d.TableMasterAdminPassword->SetAsString(EncodePassword(password, kAdminKey));
        });
        return;
    }
    // The lookup makes the own record current; when it fails, nothing changes.
    if (FindEmployeeByName(d.FUserName) < 1) return;
    const QString stored = d.TableEmpEmpPassword->AsString();
    QString password;
    // The same password again keeps its stored form: a fresh salt would break every saved logon of it.
    if (!RunChangePasswordDialog(owner, stored, password) || PasswordMatches(password, stored)) return;
    EditEmployeeRow();
    try {
        // The edit reads the row again under its lock: a password changed elsewhere meanwhile is not
        // replaced by one checked against the old.
        if (d.TableEmpEmpPassword->AsString() != stored)
            throw std::runtime_error("The password was changed on another workstation. Try again.");
        d.TableEmpEmpPassword->SetAsString(EncodePassword(password, d.FUserKey));
        PostEmployeeRow();
    } catch (...) {
        // The row is cancelled before the error travels on, so it does not stay in edit state.
        if (d.TableEmp->State() != dsBrowse) d.TableEmp->Cancel();
        throw;
    }
}

void SetEmployeePassword(QObject *owner) {
    TDataMod &d = *DataMod;
    QString password;
    // Only the field of the row being edited changes; the row is posted with the record, not here.
    if (ShowSetPasswordDialog(owner, password))
        d.TableEmpEmpPassword->SetAsString(EncodePassword(password, d.TableEmpEmpKey->AsInteger()));
}
