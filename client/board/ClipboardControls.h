#pragma once
// The clipboard commands on real controls: the kind of a Qt control, what the commands read from it and
// how Cut and Paste change its text; and the watch that says when the commands' state may have changed.

#include "board/ClipboardRules.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QWidget;

// The kind by class: the data-aware classes before the plain ones they derive from. The date and time
// edits are plain edits whose text is read-only.
EditKind EditKindOf(const QWidget *control);
// The control the commands work on while this one has the focus: an editable combo box for its own edit.
QWidget *EditTarget(QWidget *focused);
EditState ReadEditState(QWidget *control);

// Before Cut or Paste: a data-aware control's record goes into edit state as typing would take it there
// (a refused lock throws). False when the record cannot be changed now.
bool BeginTextChange(QWidget *control);
// Cut: the selected characters go out of the text, the caret at the start of the selection.
void RemoveSelection(QWidget *control, const EditState &state);
// Paste: the text goes in before the selection, which stays; the caret follows the inserted text. A
// one-line edit takes line breaks as blanks. Both go through the control's own editing, so that a
// data-aware control passes the new text on to its field.
void InsertAtSelection(QWidget *control, const EditState &state, const QString &text);

// Calls the handler whenever the commands' state may have changed, from the window's first show on: the
// focus moved; the window's active control (its focused one, menu bar aside) changed its selection, text, read-only or enabled state; the
// clipboard changed; a window was shown or hidden. It keeps whether the clipboard holds plain text, since
// asking the X clipboard is a round trip. While one of the routed items is enabled, the keys of its
// standard command (Ctrl+X, Shift+Del and the like) reach it from a focused edit of the window too, which
// would otherwise take them for itself.
class TClipboardWatch : public QObject {
    Q_OBJECT
public:
    struct Route {
        QAction *item;
        QKeySequence::StandardKey keys;
    };
    TClipboardWatch(QWidget *window, std::vector<Route> routed, std::function<void()> changed);
    ~TClipboardWatch() override;

    bool Started() const { return started_; }
    bool ClipboardHasText() const { return hasText_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void changed();
    void follow(QWidget *control);
    // The enabled item whose keys these are, when the key goes to a control of the window.
    QAction *routedItem(QObject *receiver, QEvent *event) const;

    QWidget *window_;
    std::vector<Route> routed_;
    std::function<void()> changed_;
    QPointer<QWidget> followed_;
    std::vector<QMetaObject::Connection> links_;
    bool started_ = false;
    bool hasText_ = false;
};
