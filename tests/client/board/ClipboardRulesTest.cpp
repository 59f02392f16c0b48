// The clipboard commands' rules: which Qt controls they work on, what they read from each, and when Cut,
// Copy and Paste are enabled.
#include "board/ClipboardControls.h"
#include "board/ClipboardRules.h"
#include "board/MainWindowAlone.h"
#include "controls/DateEdit.h"
#include "controls/DBTimeEdit.h"
#include "ui/DataControls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <functional>
#include <memory>

namespace {

using K = EditKind;

// Rules borne out by the table below. Another window open, a disabled control or an unknown kind
// turns all three off. Read-only turns Cut and Paste off. Copy needs a selection, except in the
// lookup box. Combo boxes never allow Cut or Paste. Paste also needs text on the clipboard.
TEST(ClipboardRules, TheCommandsByControlKindAndState) {
    struct Case {
        const char *what;
        // alone is passed as ClipboardCommandsFor's first argument. False stands for another
        // window being open.
        bool alone;
        EditKind kind;
        bool enabled, readOnly;
        // Only the selection length is set. Start and text keep EditState's defaults, so the rules
        // must not depend on them.
        int length;
        bool clipboardText;
        ClipboardCommandStates expected;
    } cases[] = {
        {"edit with a selection", true, K::Edit, true, false, 2, true, {true, true, true}},
        {"edit, caret only", true, K::Edit, true, false, 0, true, {false, false, true}},
        {"edit, caret only, clipboard without text", true, K::Edit, true, false, 0, false, {false, false, false}},
        {"read-only edit (lunch duration)", true, K::Edit, true, true, 2, true, {false, true, false}},
        {"data-aware edit", true, K::DBEdit, true, false, 1, false, {true, true, false}},
        {"read-only data-aware edit", true, K::DBEdit, true, true, 1, true, {false, true, false}},
        {"memo", true, K::DBMemo, true, false, 3, true, {true, true, true}},
        {"read-only memo", true, K::DBMemo, true, true, 0, true, {false, false, false}},
        {"combo box with a selection", true, K::ComboBox, true, false, 2, true, {false, true, false}},
        {"combo box without one", true, K::ComboBox, true, false, 0, true, {false, false, false}},
        {"data-aware combo box", true, K::DBComboBox, true, false, 3, true, {false, true, false}},
        {"lookup box: its text counts as selected", true, K::DBLookupComboBox, true, false, 5, true, {false, true, false}},
        {"lookup box with an empty text", true, K::DBLookupComboBox, true, false, 0, true, {false, true, false}},
        {"disabled lookup box", true, K::DBLookupComboBox, false, false, 5, true, {false, false, false}},
        {"disabled edit", true, K::Edit, false, false, 2, true, {false, false, false}},
        {"another kind of control", true, K::None, true, false, 2, true, {false, false, false}},
        {"another window open", false, K::Edit, true, false, 2, true, {false, false, false}},
    };
    // Each case builds a fresh EditState. Fields not set here keep their defaults.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditState state;
        state.kind = c.kind;
        state.enabled = c.enabled;
        state.readOnly = c.readOnly;
        state.length = c.length;
        // The clipboard is passed as a flag, so the rules are tested without touching the system
        // clipboard.
        const ClipboardCommandStates on = ClipboardCommandsFor(c.alone, state, c.clipboardText);
        EXPECT_EQ(on.cut, c.expected.cut);
        EXPECT_EQ(on.copy, c.expected.copy);
        EXPECT_EQ(on.paste, c.expected.paste);
    }
}

// Each "\r\n", "\r" or "\n" becomes one blank. "a\n\nb" therefore gets two blanks, a trailing
// break gives a trailing blank, and an empty text stays empty.
TEST(ClipboardRules, AOneLineFieldTakesLineBreaksAsBlanks) {
    const std::pair<QString, QString> cases[] = {
        {"a\r\nb", "a b"}, {"a\nb", "a b"}, {"a\rb", "a b"}, {"a\n\nb", "a  b"},
        {"\r\n\r\n", "  "}, {"ab\n", "ab "}, {"ab", "ab"}, {"", ""},
    };
    // The pasted text is printed on failure, so the failing case can be told from the others.
    for (const auto &[pasted, taken] : cases) EXPECT_EQ(OneLineText(pasted), taken) << pasted.toStdString();
}

// The data-aware classes derive from the plain ones: each must still be told apart.
TEST(ClipboardControls, TheKindOfEachControlClass) {
    // Each control class is mapped to the kind its clipboard state is read as. Time and date edits
    // count as plain edits. A plain text box, a label and a grid count as no edit kind.
    struct Case {
        const char *what;
        std::function<QWidget *()> make;
        EditKind kind;
    } cases[] = {
        {"plain edit", [] { return new QLineEdit; }, K::Edit},
        {"data-aware edit", [] { return new zt::ui::TDBEdit; }, K::DBEdit},
        {"time edit", [] { return new zt::controls::TTimeEdit; }, K::Edit},
        {"data-aware time edit", [] { return new zt::controls::TDBTimeEdit; }, K::Edit},
        {"date edit", [] { return new zt::controls::TDateEdit; }, K::Edit},
        {"combo box", [] { return new QComboBox; }, K::ComboBox},
        {"data-aware combo box", [] { return new zt::ui::TDBComboBox; }, K::DBComboBox},
        {"lookup box", [] { return new zt::ui::TDBLookupComboBox; }, K::DBLookupComboBox},
        {"data-aware memo", [] { return new zt::ui::TDBMemo; }, K::DBMemo},
        {"plain text box", [] { return new QPlainTextEdit; }, K::None},
        {"label", [] { return new QLabel; }, K::None},
        {"grid", [] { return new zt::ui::TDBGrid; }, K::None},
    };
    for (const Case &c : cases) {
        // The control is owned for one iteration and deleted before the next is made.
        std::unique_ptr<QWidget> control(c.make());
        EXPECT_EQ(EditKindOf(control.get()), c.kind) << c.what;
    }
    // A null widget is accepted and has no edit kind.
    EXPECT_EQ(EditKindOf(nullptr), K::None);
    QComboBox editable;
    editable.setEditable(true);
    // An editable combo box has a QLineEdit inside it. EditTarget maps that inner edit to the box,
    // so the focus on it counts as focus on the box.
    EXPECT_EQ(EditTarget(editable.lineEdit()), &editable) << "an editable box's own edit stands for the box";
}

TEST(ClipboardControls, WhatTheCommandsReadFromEachKind) {
    // ReadEditState's readings for each kind: selection start and length, the text, and whether
    // the control counts as read-only.
    struct Case {
        const char *what;
        std::function<QWidget *()> make;
        EditKind kind;
        int start, length;
        QString text;
        bool readOnly;
    } cases[] = {
        {"edit, selected backwards",
         [] {
             auto *e = new QLineEdit("abcdef");
             // A backward selection: the anchor is at 5 and the selection extends to 2. It is
             // reported as start 2 and length 3 ("cde").
             e->setSelection(5, -3);
             return e;
         },
         K::Edit, 2, 3, "abcdef", false},
        {"edit, caret without a selection",
         [] {
             auto *e = new QLineEdit("abcdef");
             // With no selection, the start is the caret position and the length is 0.
             e->setCursorPosition(4);
             return e;
         },
         K::Edit, 4, 0, "abcdef", false},
        {"read-only edit",
         [] {
             auto *e = new QLineEdit("30");
             e->setReadOnly(true);
             e->selectAll();
             return e;
         },
         K::Edit, 0, 2, "30", true},
        {"memo over a line break (read-only without a field)",
         [] {
             auto *m = new zt::ui::TDBMemo;
             m->setPlainText("ab\ncd");
             QTextCursor cursor = m->textCursor();
             // The anchor is at 4 and the cursor goes back to 1. The selection "b\nc" is reported
             // as start 1 and length 3, with the line break counted.
             cursor.setPosition(4);
             cursor.setPosition(1, QTextCursor::KeepAnchor);
             m->setTextCursor(cursor);
             return m;
         },
         K::DBMemo, 1, 3, "ab\ncd", true},
        {"editable combo box",
         [] {
             auto *b = new QComboBox;
             b->setEditable(true);
             // In "Sales", start 1 and length 2 cover "al". The box is still reported read-only.
             b->setEditText("Sales");
             b->lineEdit()->setSelection(1, 2);
             return b;
         },
         K::ComboBox, 1, 2, "Sales", true},
        {"drop-down list: no selection",
         [] {
             // The drop-down list reports no selection but its current item's text.
             auto *b = new zt::ui::TDBComboBox;
             b->SetItems({"In", "Out"});
             b->setCurrentIndex(1);
             return b;
         },
         K::DBComboBox, 0, 0, "Out", true},
        {"lookup box: the whole text",
         [] {
             // The lookup box reports its whole text as selected: start 0 and length 7 for
             // "Support".
             auto *b = new zt::ui::TDBLookupComboBox;
             b->addItem("Support");
             b->setCurrentIndex(0);
             return b;
         },
         K::DBLookupComboBox, 0, 7, "Support", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> control(c.make());
        const EditState state = ReadEditState(control.get());
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.start, c.start);
        EXPECT_EQ(state.length, c.length);
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.readOnly, c.readOnly);
        // No control here is disabled, so every reading must report enabled.
        EXPECT_TRUE(state.enabled);
    }
}

// The rule behind the test before a status change and the clipboard commands' idle state.
TEST(MainWindowAlone, WhichWindowsCount) {
    // MainWindowAlone is true unless another shown window is a dialog or an ordinary window.
    // Hidden windows, menus, popups, tooltips and frameless windows that bypass the window manager
    // do not count.
    struct Case {
        const char *what;
        std::function<QWidget *()> make;
        bool shown;
        bool alone;
    } cases[] = {
        {"a dialog", [] { return new QWidget(nullptr, Qt::Dialog); }, true, false},
        {"another plain window", [] { return new QWidget; }, true, false},
        {"a dialog not shown", [] { return new QWidget(nullptr, Qt::Dialog); }, false, true},
        {"a menu", [] { return new QMenu; }, true, true},
        {"a popup", [] { return new QWidget(nullptr, Qt::Popup); }, true, true},
        {"a tooltip", [] { return new QWidget(nullptr, Qt::ToolTip); }, true, true},
        {"the tray icon's own window",
         [] { return new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint); }, true,
         true},
    };
    // With nothing else shown, the main window is alone.
    QWidget main;
    main.show();
    EXPECT_TRUE(MainWindowAlone(&main));
    for (const Case &c : cases) {
        // The window is destroyed at the end of its iteration. The last check relies on this.
        std::unique_ptr<QWidget> window(c.make());
        // A small fixed size before show, so each window is shown with a real size.
        window->resize(40, 20);
        if (c.shown) window->show();
        EXPECT_EQ(MainWindowAlone(&main), c.alone) << c.what;
    }
    EXPECT_TRUE(MainWindowAlone(&main)) << "each window went with its case";
}

}  // namespace
