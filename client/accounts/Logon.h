#pragma once
// Who is logged on, and the routines that change it: over the data module's tables and the main window.
// The logged-on account is DataMod->FUserName and FUserKey (kNobodyKey, kAdminKey or an EmpKey).
//
// The board window plugs in what a logon shows through LogonHooks (unset: nothing happens). Its view, its
// control states and the owner of the dialogs come through EmployeeEditHooks, the own-status side through
// PresenceHooks; an unset loadIdleHooks there counts as a library that cannot load, so nobody logs on.

#include "accounts/LogonRules.h"

#include <QString>
#include <functional>

class QObject;

struct TLogonHooks {
    std::function<void()> updateCaption;        // the window title and tray hint to the logged-on user
    std::function<void()> showStatusChangedBy;  // tells who last changed the own status, when not the user
    std::function<void()> refreshMyStatus;      // the own status mirrors and controls from the own record
};
extern TLogonHooks LogonHooks;

// The saved logon that the logon dialog's OK chose; stored with the logon, once it has succeeded.
struct TSavedLogonChoice {
    QString user;
    QString stored;  // the chosen account's stored password form
    bool savePassword = false;
};

// The account key of a logon name; an employee's record becomes TableEmp's current one, with the board
// reset to all groups and presences. -1 for no account; 0 for exactly "admin", without touching anything.
int FindEmployeeByName(const QString &name);
// How many employees carry exactly this logon name (TableEmpKey read again first).
int CountEmployeesNamed(const QString &name);
// The message that refuses a logon name two employees share.
QString SharedNameMessage(const QString &name);

// Logs the account on ("admin", an employee whose record the caller made current, or empty for nobody).
// A failed employee logon is undone before the error travels on: the row cancelled, the activity library
// unloaded, nobody logged on. The choice, and a first password's saved logon, are stored only once the
// logon has succeeded.
void PerformLogon(const QString &name, const TSavedLogonChoice *choice = nullptr);
// The saved logon: name and stored form, and whether it may be used.
bool ReadSavedLogon(QString &name, QString &stored);
bool CheckSavedLogon(const QString &name, const QString &stored);
// A saved stored form against the account's ("Incorrect password!" when it does not pass); for an
// employee, the account is TableEmp's current record.
bool CheckPassword(int key, const QString &stored);
// Before a logoff or exit: false when it must not go on.
bool ConfirmLeaveStatus(bool autoHome);
// The step of ConfirmLeaveStatus that asks an employee who is not away for an away status. Until that
// dialog exists, the logoff goes on.
extern std::function<bool(bool autoHome)> RunLeaveStatusDialog;

// The interactive logon: without a dialog when no administrator password is set yet, or at the start-up
// when the saved employee has none; otherwise the Logon dialog. A logon the user asks for always lets
// another account be chosen.
enum class TLogonOccasion { StartUp, UserAsked };
void DoLogon(TLogonOccasion occasion);
// The logged-on user's own password, through the Change Password dialog. The same password again
// stores nothing.
void ChangeOwnPassword(QObject *owner);
// The Set Password button: a new password for the employee row being edited (posted with the record).
void SetEmployeePassword(QObject *owner);
