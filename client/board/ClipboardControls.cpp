/*
 * Reads the focused control's kind, text and selection into an EditState for the clipboard rules,
 * and carries out Cut and Paste through the control's own editing calls. TClipboardWatch filters
 * the window's events until the window first shows, then the whole application's. From then on it
 * follows the current edit target's signals, keeps whether the clipboard holds text, and calls its
 * handler on focus moves, clipboard changes, window shows and hides and the followed control's
 * state changes. Its filter also hands the standard keys of enabled routed items from the window's
 * controls to those items.
 */
#include "board/ClipboardControls.h"

#include "db/DataSource.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// With no selection the caret position becomes the start and the length stays 0, so SelectedText
// then gives an empty string.
void readLineSelection(const QLineEdit *edit, EditState &state) {
    if (edit->hasSelectedText()) {
        state.start = edit->selectionStart();
        state.length = edit->selectionLength();
    } else {
        state.start = edit->cursorPosition();
    }
}

}  // namespace

EditKind EditKindOf(const QWidget *control) {
    if (!control) return EditKind::None;
    if (qobject_cast<const zt::ui::TDBEdit *>(control)) return EditKind::DBEdit;
    if (qobject_cast<const zt::ui::TDBComboBox *>(control)) return EditKind::DBComboBox;
    if (qobject_cast<const zt::ui::TDBLookupComboBox *>(control)) return EditKind::DBLookupComboBox;
    if (qobject_cast<const zt::ui::TDBMemo *>(control)) return EditKind::DBMemo;
    if (qobject_cast<const QComboBox *>(control)) return EditKind::ComboBox;
    if (qobject_cast<const QLineEdit *>(control)) return EditKind::Edit;
    return EditKind::None;
}

QWidget *EditTarget(QWidget *focused) {
    if (auto *edit = qobject_cast<QLineEdit *>(focused)) {
        // Only the combo box's own edit is redirected; any other line edit inside a combo box
        // stays the target itself.
        if (auto *box = qobject_cast<QComboBox *>(edit->parentWidget()); box && box->lineEdit() == edit) return box;
    }
    return focused;
}

EditState ReadEditState(QWidget *control) {
    EditState state;
    state.kind = EditKindOf(control);
    if (state.kind == EditKind::None) return state;
    state.enabled = control->isEnabled();
    switch (state.kind) {
    case EditKind::DBEdit:
    case EditKind::Edit: {
        const auto *edit = static_cast<const QLineEdit *>(control);
        state.text = edit->text();
        state.readOnly = edit->isReadOnly();
        readLineSelection(edit, state);
        break;
    }
    case EditKind::DBMemo: {
        const auto *memo = static_cast<const QPlainTextEdit *>(control);
        const QTextCursor cursor = memo->textCursor();
        state.text = memo->toPlainText();
        state.readOnly = memo->isReadOnly();
        state.start = cursor.selectionStart();
        state.length = cursor.selectionEnd() - cursor.selectionStart();
        break;
    }
    case EditKind::ComboBox:
    case EditKind::DBComboBox: {
        const auto *box = static_cast<const QComboBox *>(control);
        state.text = box->currentText();
        // Read-only for the commands whatever the box allows, so KindTakesText and this flag both
        // keep Cut and Paste away from combo boxes.
        state.readOnly = true;
        // A list without an edit has no selection of its own.
        if (const QLineEdit *edit = box->lineEdit()) readLineSelection(edit, state);
        break;
    }
    case EditKind::DBLookupComboBox:
        state.text = static_cast<const QComboBox *>(control)->currentText();
        state.readOnly = true;
        // The start stays 0 and the length covers the whole text, so Copy takes all of it, and an
        // empty text still counts as selected.
        state.length = int(state.text.size());
        break;
    case EditKind::None: break;
    }
    return state;
}

bool BeginTextChange(QWidget *control) {
    // A control that is not data-aware has no record to prepare and may always change; a
    // data-aware one without a data source never can.
    auto *field = dynamic_cast<zt::ui::TFieldControl *>(control);
    if (!field) return true;
    zt::db::TDataSource *source = field->DataSource();
    if (!source) return false;
    source->Edit();
    // Edit can leave the state unchanged, so the state is checked afterwards rather than assumed.
    return source->State() == zt::db::dsEdit || source->State() == zt::db::dsInsert;
}

void RemoveSelection(QWidget *control, const EditState &state) {
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        // The selection is set again from the state first, so the characters removed are the ones
        // the state was read with; del() removes them through the edit's normal editing.
        edit->setSelection(state.start, state.length);
        edit->del();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(state.start);
        cursor.setPosition(state.start + state.length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        memo->setTextCursor(cursor);
    }
}

void InsertAtSelection(QWidget *control, const EditState &state, const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        // Deselecting first makes insert() add at the start rather than replace the selection; an
        // empty text only moves the caret.
        edit->deselect();
        edit->setCursorPosition(state.start);
        if (!text.isEmpty()) edit->insert(OneLineText(text));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(state.start);
        if (!text.isEmpty()) cursor.insertText(text);
        memo->setTextCursor(cursor);
    }
}

// ---- TClipboardWatch

TClipboardWatch::TClipboardWatch(QWidget *window, std::vector<Route> routed, std::function<void()> changed)
    : QObject(window), window_(window), routed_(std::move(routed)), changed_(std::move(changed)) {
    // Until the window first shows, the controls keep their design state.
    window_->installEventFilter(this);
}

TClipboardWatch::~TClipboardWatch() {
    // Drops the connections to the followed control before the watch goes.
    follow(nullptr);
    if (qApp) qApp->removeEventFilter(this);
}

void TClipboardWatch::start() {
    started_ = true;
    // Moving from the window's filter to the application's lets the watch see every window's Show
    // and Hide and the key events of the window's child controls.
    window_->removeEventFilter(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { changed(); });
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Refreshes hasText_; it runs once now and again on each dataChanged, so ClipboardHasText
    // never asks the clipboard itself.
    auto readClipboard = [this, clipboard] {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        hasText_ = data && data->hasText();
    };
    readClipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this, readClipboard] {
        readClipboard();
        changed();
    });
    changed();
}

void TClipboardWatch::changed() {
    // The form's active control, not the menu bar that holds the focus while a menu is worked from the keys.
    auto *form = qobject_cast<zt::ui::TForm *>(window_);
    follow(EditTarget(form ? form->ActiveControl() : window_->focusWidget()));
    if (changed_) changed_();
}

void TClipboardWatch::follow(QWidget *control) {
    // The same control keeps its links, so repeated calls never stack duplicate connections.
    if (control == followed_) return;
    for (const QMetaObject::Connection &link : links_) disconnect(link);
    links_.clear();
    followed_ = control;
    if (!control) return;
    auto again = [this] { changed(); };
    auto followLine = [&](QLineEdit *edit) {
        links_.push_back(connect(edit, &QLineEdit::selectionChanged, this, again));
        links_.push_back(connect(edit, &QLineEdit::textChanged, this, again));
    };
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        followLine(edit);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        links_.push_back(connect(memo, &QPlainTextEdit::selectionChanged, this, again));
        links_.push_back(connect(memo, &QPlainTextEdit::textChanged, this, again));
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        links_.push_back(connect(box, &QComboBox::currentTextChanged, this, again));
        if (QLineEdit *edit = box->lineEdit()) followLine(edit);
    }
}

QAction *TClipboardWatch::routedItem(QObject *receiver, QEvent *event) const {
    auto *widget = qobject_cast<QWidget *>(receiver);
    // Before start, or for keys going to another top-level window, nothing is routed.
    if (!started_ || !widget || widget->window() != window_) return nullptr;
    // Only called for ShortcutOverride and KeyPress, both of which carry a QKeyEvent.
    const auto *key = static_cast<QKeyEvent *>(event);
    for (const Route &route : routed_)
        if (route.item->isEnabled() && key->matches(route.keys)) return route.item;
    return nullptr;
}

bool TClipboardWatch::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
        // Before start only the window's own first show counts; afterwards a Show falls through to
        // be handled like a Hide.
        if (!started_) {
            if (watched == window_) start();
            break;
        }
        [[fallthrough]];
    case QEvent::Hide:
        if (started_ && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType type = widget->windowType();
            // Menus and tool tips are left out, so opening one does not recompute the commands.
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip) changed();
        }
        break;
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
        if (watched == followed_) changed();
        break;
    case QEvent::ShortcutOverride:
        // Left unaccepted, the key goes on to the item's shortcut instead of the edit's own handling.
        if (routedItem(watched, event)) {
            event->ignore();
            // Returning true keeps the edit from seeing the override.
            return true;
        }
        break;
    case QEvent::KeyPress:
        // The command's other keys, which are no shortcut of the item.
        if (QAction *item = routedItem(watched, event)) {
            item->trigger();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
