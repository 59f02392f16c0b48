/*
 * Builds the board window's caption and view-line texts, decides what a change of group, presence
 * or sort order sets off, and plans the edits that bring the group tabs in line with the group
 * names. MergeGroupTabs walks the tabs from index 1 and the names side by side. It applies each
 * Delete, Insert or Append to a working copy as it records it, so ApplyTabEdits, replaying the
 * list on the same tabs, reaches the same result.
 */
#include "board/BoardView.h"

#include "common/MessageBoxes.h"
#include "data/SortOrder.h"

#include <QByteArray>

QString MainCaption(int userKey, const QString &firstName, const QString &lastName, const QString &status) {
    QString user;
    if (userKey == 0)
        user = QStringLiteral("Administrator");
    else if (userKey == -1)
        user = QStringLiteral("Guest");
    else
        user = firstName + u' ' + lastName + QStringLiteral(" (") + status + u')';
    return kProductName + QStringLiteral(" - ") + user;
}

QString ViewLabelText(const QString &presence, const QString &sortOrder) {
    return QStringLiteral(" &View: ") + presence + QStringLiteral(", by ") + sortOrder;
}

QString GoToLabelText(const QString &sortOrder) {
    return sortOrder == kSortFirstLast ? QStringLiteral("in First name") : QStringLiteral("in Last name");
}

ViewChange PlanViewChange(const BoardView &current, const BoardView &wanted, bool forcedRefresh) {
    ViewChange change;
    change.presenceChanged = wanted.presence != current.presence;
    change.sortChanged = wanted.sortOrder != current.sortOrder;
    change.groupChanged = wanted.group != current.group;
    change.unchanged = !change.presenceChanged && !change.sortChanged && !change.groupChanged;
    // Only a presence or group change refreshes; a sort change alone does not, and when nothing
    // differs only forcedRefresh decides. Example: same group and presence with a new sort order
    // gives sortChanged true and refresh false.
    change.refresh = change.unchanged ? forcedRefresh : change.presenceChanged || change.groupChanged;
    return change;
}

namespace {
// The group table's index orders by byte value; UTF-8 bytes order as code points do.
int compareByBytes(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x < y ? -1 : (y < x ? 1 : 0);
}
}  // namespace

TabMerge MergeGroupTabs(const QStringList &tabs, const QStringList &groupNames, const QString &selectedGroup) {
    TabMerge merge;
    merge.newGroup = kAllGroups;
    QStringList current = tabs;
    qsizetype row = 0;
    qsizetype i = 1;
    // The loop runs until both lists are used up. Tabs left after the last name are deleted one by
    // one at the same index, since each removal moves the next tab into that place.
    while (i < current.size() || row < groupNames.size()) {
        if (row >= groupNames.size()) {
            merge.edits.push_back({TabEdit::Delete, int(i), {}});
            current.removeAt(i);
            continue;
        }
        const QString &name = groupNames[row];
        if (name == selectedGroup) merge.newGroup = selectedGroup;
        if (i == current.size()) {
            merge.edits.push_back({TabEdit::Append, int(i), name});
            current.append(name);
            ++i;
            ++row;
            continue;
        }
        const int order = compareByBytes(name, current[i]);
        // A name after the tab drops that tab and compares the same name with the next one. A name
        // before it is inserted in front. Example: tabs All,A,C and names A,B give Insert B at 2,
        // then Delete C at 3.
        if (order > 0) {
            merge.edits.push_back({TabEdit::Delete, int(i), {}});
            current.removeAt(i);
        } else if (order < 0) {
            merge.edits.push_back({TabEdit::Insert, int(i), name});
            current.insert(i, name);
            ++row;
            ++i;
        } else {
            ++row;
            ++i;
        }
    }
    return merge;
}

QStringList ApplyTabEdits(QStringList tabs, const std::vector<TabEdit> &edits) {
    for (const TabEdit &edit : edits) {
        switch (edit.kind) {
        case TabEdit::Delete: tabs.removeAt(edit.index); break;
        case TabEdit::Insert: tabs.insert(edit.index, edit.name); break;
        case TabEdit::Append: tabs.append(edit.name); break;
        }
    }
    return tabs;
}
