#pragma once
// The board window's view rules as plain functions: the caption, the view line, what a view change does,
// and how the group tabs are brought into line with the group table.

#include <QString>
#include <QStringList>
#include <vector>

inline const QString kAllGroups = QStringLiteral("All");

// "Zentary - " and the user: "Administrator" (key 0), "Guest" (key -1), else "First Last (Status)".
QString MainCaption(int userKey, const QString &firstName, const QString &lastName, const QString &status);

// " &View: <presence>, by <sort order>"; the Go-to label names the field the Go-to box searches.
QString ViewLabelText(const QString &presence, const QString &sortOrder);
QString GoToLabelText(const QString &sortOrder);

struct BoardView {
    QString group;
    QString presence;
    QString sortOrder;
};

// What one view change does. Comparisons are exact: a name differing in letter case is another view.
struct ViewChange {
    bool unchanged = false;       // the same view: only a forced refresh happens
    bool presenceChanged = false;
    bool sortChanged = false;     // re-sorts and clears the Go-to box; does not refresh by itself
    bool groupChanged = false;
    bool refresh = false;
};
ViewChange PlanViewChange(const BoardView &current, const BoardView &wanted, bool forcedRefresh);

// One step of the tab merge; indexes are tab positions at the time of the step.
struct TabEdit {
    enum Kind { Delete, Insert, Append } kind;
    int index;
    QString name;  // Insert and Append
    bool operator==(const TabEdit &) const = default;
};
struct TabMerge {
    std::vector<TabEdit> edits;
    QString newGroup;  // the selected group when it is still a group, else "All"
};
// Merges the tabs (tab 0 is "All" and is never touched) with the group names in table order, comparing by
// byte value as the table's index does, so that tabs that match keep their place.
TabMerge MergeGroupTabs(const QStringList &tabs, const QStringList &groupNames, const QString &selectedGroup);
// The tabs after the edits.
QStringList ApplyTabEdits(QStringList tabs, const std::vector<TabEdit> &edits);
