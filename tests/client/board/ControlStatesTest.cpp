/*
 * Unit tests for pure decision functions that turn plain input values into startup paths, status
 * lists and enabled, read-only and focus flags for the main window and its lists. Each test is
 * table-driven: an array of input rows with expected results, checked in a loop with EXPECT_EQ.
 * Each check streams a label, so a failure names the row that broke. The tests build no widgets
 * and open no connection; they call the functions directly and compare the returned values or
 * structs.
 */
#include "app/StartUp.h"
#include "board/ControlStates.h"

#include <gtest/gtest.h>

namespace {

// One parameter always gives ConnectionSettingsOnly, whatever the connection or abort value.
// Otherwise a connection gives Board. Without one, only the exact text "No" gives CannotConnect;
// "no", the empty string and "No " with a trailing space all end silently.
TEST(StartDecision, ParameterCountConnectionAndAbortSetting) {
    struct Case {
        int parameters;
        bool connected;
        QString abort;
        StartPath path;
    } cases[] = {
        {1, true, "No", StartPath::ConnectionSettingsOnly},
        {1, false, "Yes", StartPath::ConnectionSettingsOnly},
        {0, true, "No", StartPath::Board},
        {2, true, "Yes", StartPath::Board},
        {0, false, "No", StartPath::CannotConnect},
        {3, false, "No", StartPath::CannotConnect},
        {0, false, "Yes", StartPath::EndSilently},
        {0, false, "no", StartPath::EndSilently},
        {0, false, "", StartPath::EndSilently},
        {0, false, "No ", StartPath::EndSilently},
    };
    // The inputs are streamed after each check, so a failing row is identified in the output.
    for (const Case &c : cases)
        EXPECT_EQ(DecideStart(c.parameters, c.connected, c.abort), c.path)
            << c.parameters << " " << c.connected << " " << c.abort.toStdString();
}

// A true first argument adds nothing for a status already among the six and appends only the
// unknown status. A false one always appends both "Idle" and "New".
TEST(ControlStates, StatusListAtTheEnd) {
    const QStringList six{"In", "Home", "Lunch", "Break", "Out", "Desk"};
    EXPECT_EQ(StatusItemsFor(true, "Lunch"), six);
    EXPECT_EQ(StatusItemsFor(true, "Idle"), six + QStringList{"Idle"});
    EXPECT_EQ(StatusItemsFor(true, "New"), six + QStringList{"New"});
    EXPECT_EQ(StatusItemsFor(false, "Idle"), six + QStringList({"Idle", "New"}));
    EXPECT_EQ(StatusItemsFor(false, "In"), six + QStringList({"Idle", "New"}));
}

// The roles of the rules, each outside and inside an employee edit.
TEST(ControlStates, MainWindowByRoleAndEditState) {
    enum Role { Guest, Admin, OwnRow, PrivilegedOther, Other };
    const char *names[] = {"guest", "administrator", "employee on own row", "privileged on other row",
                           "employee on other row"};
    // Every role views the row with key 5. Only OwnRow gets the matching user key 5, the
    // administrator gets 0 and the guest -1. Only PrivilegedOther gets the change-status right.
    auto inputs = [](Role role, bool editing) {
        MainControlInputs in;
        in.hasRows = true;
        in.currentEmpKey = 5;
        in.currentStatus = "Lunch";
        in.editing = editing;
        in.userKey = role == Guest ? -1 : role == Admin ? 0 : role == OwnRow ? 5 : 9;
        in.myCanChangeStatus = role == PrivilegedOther;
        return in;
    };
    struct Case {
        Role role;
        bool editing;
        // names, status, own fields, show-time, privileged box; logoff, insert, home, board
        bool names, status, ownFields, showTime, privileged, logoff, insert, home, board;
        // Expected read-only flags for the phones, employee groups, holidays and groups lists.
        bool phonesRO, empGroupsRO, holidaysRO, groupsRO;
        MainFocus focus;
    } cases[] = {
        {Guest, false, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, MainFocus::Grid},
        {Admin, false, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, MainFocus::Grid},
        {Admin, true, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, MainFocus::FirstName},
        {OwnRow, false, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, MainFocus::Grid},
        {OwnRow, true, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, MainFocus::NotebookPage},
        {PrivilegedOther, false, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, MainFocus::Grid},
        {PrivilegedOther, true, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, MainFocus::StatusPage},
        {Other, false, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, MainFocus::Grid},
        {Other, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, MainFocus::StatusPage},
    };
    // Several outputs share one expected column. remarkEditable and calendar follow status,
    // groupTabs follows board, empPost follows editing, and logon is its opposite.
    for (const Case &c : cases) {
        const MainControlStates s = MainControlsFor(inputs(c.role, c.editing));
        const std::string what = std::string(names[c.role]) + (c.editing ? ", editing" : "");
        EXPECT_EQ(s.namesEditable, c.names) << what;
        EXPECT_EQ(s.statusEditable, c.status) << what;
        EXPECT_EQ(s.remarkEditable, c.status) << what;
        EXPECT_EQ(s.calendar, c.status) << what;
        EXPECT_EQ(s.ownFieldsEditable, c.ownFields) << what;
        EXPECT_EQ(s.showTimeBox, c.showTime) << what;
        EXPECT_EQ(s.privilegedBox, c.privileged) << what;
        EXPECT_EQ(s.logoff, c.logoff) << what;
        EXPECT_EQ(s.empInsert, c.insert) << what;
        EXPECT_EQ(s.home, c.home) << what;
        EXPECT_EQ(s.board, c.board) << what;
        EXPECT_EQ(s.groupTabs, c.board) << what;
        EXPECT_EQ(s.empPost, c.editing) << what;
        EXPECT_EQ(s.logon, !c.editing) << what;
        EXPECT_EQ(s.phonesReadOnly, c.phonesRO) << what;
        EXPECT_EQ(s.empGroupsReadOnly, c.empGroupsRO) << what;
        EXPECT_EQ(s.holidaysReadOnly, c.holidaysRO) << what;
        EXPECT_EQ(s.groupsReadOnly, c.groupsRO) << what;
        EXPECT_EQ(s.focus, c.focus) << what;
        // The six-item list appears only while editing a status that may be changed. Otherwise
        // both extra items give eight, as in the StatusItemsFor test.
        EXPECT_EQ(s.statusItems.size(), c.editing && c.status ? 6 : 8) << what;
        EXPECT_EQ(s.statusBoxChanges, !c.editing) << what;
        EXPECT_EQ(s.statusBoxShown, c.role != Guest && c.role != Admin) << what;
        // The administrator may always change the password; any other logged-in user only outside
        // an edit.
        EXPECT_EQ(s.changePassword, c.role == Admin || (c.role != Guest && !c.editing)) << what;
        EXPECT_EQ(s.mailSwitch, c.role == Admin) << what;
    }
}

// An own-row edit with notebookPage 3 focuses the status page, whereas the role table, which
// leaves the page at its default, expects the notebook page.
TEST(ControlStates, MainWindowEdgeCases) {
    MainControlInputs in;
    in.userKey = 5;
    in.currentEmpKey = 5;
    in.hasRows = true;
    in.editing = true;
    in.notebookPage = 3;
    in.currentStatus = "Desk";
    MainControlStates s = MainControlsFor(in);
    EXPECT_EQ(s.focus, MainFocus::StatusPage) << "own record while the groups page shows";
    // The status is still editable, but "Desk" gets no return-time calendar, unlike "Lunch" in the
    // role table.
    EXPECT_FALSE(s.calendar) << "no return time for Desk";
    EXPECT_TRUE(s.statusEditable);

    // "Idle" and "New" also get no calendar. Each is appended once to the six fixed items, giving
    // seven with it last.
    for (const char *status : {"Idle", "New"}) {
        in.currentStatus = status;
        s = MainControlsFor(in);
        EXPECT_FALSE(s.calendar) << status;
        EXPECT_EQ(s.statusItems.last(), status);
        EXPECT_EQ(s.statusItems.size(), 7);
    }

    // With no rows the user owns nothing, even though both keys are 5, so status editing is off
    // and phones become read-only.
    in.hasRows = false;  // an empty board has no own row
    s = MainControlsFor(in);
    EXPECT_FALSE(s.own);
    EXPECT_FALSE(s.statusEditable);
    EXPECT_TRUE(s.phonesReadOnly);

    in = {};
    in.userKey = 0;
    in.editing = true;
    in.hasRows = true;
    in.currentEmpKey = 5;
    s = MainControlsFor(in);
    EXPECT_TRUE(s.myCanChangeStatus);
    EXPECT_TRUE(s.own) << "the administrator owns every record";
    EXPECT_FALSE(s.statusBoxChanges) << "the own-status box is left alone during an edit";
}

// The first button needs the administrator. The second accepts administrator, privileged or own.
// Both require browse state and a non-empty list.
TEST(ControlStates, EmployeeEditButtons) {
    struct Case {
        bool editState, empty, admin, privileged, own;
        EmpEditButtons expected;
    } cases[] = {
        {false, false, true, true, false, {true, true}},
        {true, false, true, true, false, {false, false}},
        {false, true, true, true, false, {false, false}},
        {false, false, false, false, true, {false, true}},
        {false, false, false, true, false, {false, true}},
        {false, false, false, false, false, {false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmpEditButtonsFor(c.editState, c.empty, c.admin, c.privileged, c.own), c.expected)
            << c.editState << c.empty << c.admin << c.privileged << c.own;
}

TEST(ControlStates, ListFamilies) {
    using F = ListFamily;
    // empty is derived from the row count, so the two inputs never disagree.
    auto in = [](bool inEdit, bool readOnly, int rows, int limit) {
        ListInputs i;
        i.inEdit = inEdit;
        i.readOnly = readOnly;
        i.recordCount = rows;
        i.empty = rows == 0;
        i.limit = limit;
        return i;
    };
    struct Case {
        const char *what;
        F family;
        ListInputs in;
        bool insert, del, edit, refresh, post;
    } cases[] = {
        {"phones, room for more", F::Phones, in(false, false, 3, 4), 1, 1, 1, 1, 0},
        {"phones, four already", F::Phones, in(false, false, 4, 4), 0, 1, 1, 1, 0},
        {"phones, read-only", F::Phones, in(false, true, 1, 4), 0, 0, 0, 1, 0},
        {"phones, empty", F::Phones, in(false, false, 0, 4), 1, 0, 0, 1, 0},
        {"phones, in edit", F::Phones, in(true, false, 2, 4), 0, 0, 0, 0, 1},
        {"member of every group", F::Memberships, in(false, false, 3, 3), 0, 1, 0, 1, 0},
        {"memberships, room", F::Memberships, in(false, false, 1, 3), 1, 1, 0, 1, 0},
        {"groups, read-only (an edit is open)", F::Groups, in(false, true, 2, 0), 0, 0, 0, 1, 0},
        {"holidays, not the administrator", F::Holidays, in(false, true, 2, 0), 0, 0, 0, 1, 0},
        {"holidays, administrator", F::Holidays, in(false, false, 0, 0), 1, 0, 0, 1, 0},
    };
    // cancelEnabled and editable always match postEnabled, and the grid is enabled exactly when
    // posting is not. Phones stop inserting at the limit of four. Memberships never allow editing.
    // Holidays with limit 0 still allow insert.
    for (const Case &c : cases) {
        const ListStates s = ListStatesFor(c.family, c.in);
        EXPECT_EQ(s.insertEnabled, c.insert) << c.what;
        EXPECT_EQ(s.deleteEnabled, c.del) << c.what;
        EXPECT_EQ(s.editEnabled, c.edit) << c.what;
        EXPECT_EQ(s.refreshEnabled, c.refresh) << c.what;
        EXPECT_EQ(s.postEnabled, c.post) << c.what;
        EXPECT_EQ(s.cancelEnabled, c.post) << c.what;
        EXPECT_EQ(s.editable, c.post) << c.what;
        EXPECT_EQ(s.gridEnabled, !c.post) << c.what;
    }
}

// Inserting an employee's first phone focuses the second editor while the list has no record and
// the first editor once it has one. Holidays leave focus alone.
TEST(ControlStates, ListFocusAndEmployeeButtons) {
    ListInputs first;  // the first phone of an employee being inserted
    first.inEdit = first.insertState = true;
    first.readOnly = false;
    first.empInEditState = true;
    EXPECT_EQ(ListStatesFor(ListFamily::Phones, first).focus, ListFocus::SecondEditor);
    first.recordCount = 1;
    EXPECT_EQ(ListStatesFor(ListFamily::Phones, first).focus, ListFocus::FirstEditor);
    EXPECT_FALSE(ListStatesFor(ListFamily::Phones, first).empButtonsDefault);
    EXPECT_EQ(ListStatesFor(ListFamily::Holidays, first).focus, ListFocus::Unchanged);

    // In browse mode, phones on another page keep focus and leave the employee buttons as default.
    ListInputs browse;
    browse.empInEditState = true;
    EXPECT_EQ(ListStatesFor(ListFamily::Phones, browse).focus, ListFocus::Unchanged) << "another page shows";
    EXPECT_TRUE(ListStatesFor(ListFamily::Phones, browse).empButtonsDefault);
    browse.onOwnPage = true;
    // Memberships move focus to the grid only while the employee is in edit state. Groups move it
    // there regardless.
    EXPECT_EQ(ListStatesFor(ListFamily::Memberships, browse).focus, ListFocus::Grid);
    browse.empInEditState = false;
    EXPECT_EQ(ListStatesFor(ListFamily::Memberships, browse).focus, ListFocus::Unchanged);
    EXPECT_FALSE(ListStatesFor(ListFamily::Memberships, browse).empButtonsDefault);
    EXPECT_EQ(ListStatesFor(ListFamily::Groups, browse).focus, ListFocus::Grid);
    EXPECT_FALSE(ListStatesFor(ListFamily::Groups, browse).empButtonsDefault);
}

}  // namespace
