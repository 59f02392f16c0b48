#pragma once
// Every change of an employee record as one transaction over the data module's tables: add, edit, save,
// cancel and delete the board's current employee with the employee's phones and memberships.
//
// The master record in edit state is the office-wide lock: it is held for a whole add, for an
// administrator's whole edit and for a delete. An add takes its key from EmpNext and writes the raised
// counter to the server at once, so that no client that dies during an add leaves the counter behind a key
// in use. An edit takes snapshots of the phones and memberships, which a cancel puts back (in one
// transaction); a cancel reached without them (an own-record edit of another kind) keeps the rows as they
// are. Each routine that fails undoes its own steps and rethrows.
//
// The board window plugs its parts in through EmployeeEditHooks (unset: nothing happens); the own-status
// side (activity library, hot keys, tray menu) goes through PresenceHooks.

#include "db/Table.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

struct TEmployeeEditHooks {
    std::function<void()> showAllEmployees;         // the board to all groups and presences, sort kept
    std::function<void()> buildGroupTabs;           // the group tabs from the groups the server holds
    std::function<void(bool editing)> updateMainControls;
    std::function<void()> showPhonePage;            // the record notebook to the phones page
    std::function<void()> storeDurations;           // the duration up-downs into the record being edited
    QObject *ownerForm = nullptr;                   // owner of the dialogs a save or a logon may open
};
extern TEmployeeEditHooks EmployeeEditHooks;

struct PhoneSnapshotEntry {
    int phoneEmpKey = 0;
    QString phoneType, phoneNum;
    bool operator==(const PhoneSnapshotEntry &) const = default;
};
struct MembershipSnapshotEntry {
    int empKey = 0, groupKey = 0;
    bool operator==(const MembershipSnapshotEntry &) const = default;
};
// The snapshots of the open edit, and whether they were all taken.
const std::vector<PhoneSnapshotEntry> &PhoneSnapshot();
const std::vector<MembershipSnapshotEntry> &MembershipSnapshot();
bool SnapshotsTaken();

// First, then Delete until the data set is at its end.
void DeleteAllRecords(zt::db::TTable &dataSet);
// The current employee row into edit state (record lock) and back out by a post.
void EditEmployeeRow();
void PostEmployeeRow();
// The record lock, then the pause of a logged-on employee's activity hooks, own hot keys and tray menu.
void EditEmployeeRecord();
// Own record: the six hot keys registered afresh; a refused key opens the Hotkeys dialog and nothing is
// posted. Then the post and the resumption of the activity hooks and the tray menu.
void PostEmployeeRecord(QObject *ownerForm);
// The resumption after an edit that ended without a post.
void AfterEmployeeEdit();

// A phone or membership row still open on its page (its table in insert or edit state) belongs to the
// employee's record and ends with it: the save posts it first, and one that cannot be stored stops the
// save with a sentence naming it; a cancel or a delete drops it. PendingDetail is that row's table, if any.
zt::db::TTable *PendingDetail();
void PostPendingDetails();
void CancelPendingDetails();

void BeginEmployeeEdit(bool showAll);
void AddEmployee();
void SaveEmployeeEdit();
void CancelEmployeeEdit();
void DeleteEmployee();
