/*
 * A line edit that captures key combinations instead of text. event() and keyPressEvent() take
 * every key except plain Tab, Shift+Tab, Enter and Esc. capture() turns the modifiers and the
 * native or Qt key into modifier bits plus an 8-bit code through the hotkeys table. invalidKeys_
 * decides, for each modifier combination, whether that value is kept or the box is cleared to 0.
 */
#include "office/HotKey.h"

#include "hotkeys/HotKeyValue.h"

#include <algorithm>

#include <QKeyEvent>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace zt::hotkeys;

namespace {

// Pressed alone, these keys capture nothing: the box waits for the key they are held with.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Maps the Shift, Ctrl and Alt bits to the one TInvalidKey flag for that combination, checking the
// widest combination first. For example, Ctrl with Alt gives hcCtrlAlt, and no bits gives hcNone.
unsigned combinationOf(std::uint16_t modifiers) {
    const bool shift = modifiers & kHotKeyShift, ctrl = modifiers & kHotKeyCtrl, alt = modifiers & kHotKeyAlt;
    if (shift && ctrl && alt) return THotKey::hcShiftCtrlAlt;
    if (ctrl && alt) return THotKey::hcCtrlAlt;
    if (shift && alt) return THotKey::hcShiftAlt;
    if (shift && ctrl) return THotKey::hcShiftCtrl;
    if (alt) return THotKey::hcAlt;
    if (ctrl) return THotKey::hcCtrl;
    if (shift) return THotKey::hcShift;
    return THotKey::hcNone;
}

}  // namespace

THotKey::THotKey(QWidget *parent) : QLineEdit(parent) {
    // Keys arrive as key events, not as composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setText(Text(0));
}

void THotKey::SetHotKey(int value) {
    value_ = std::uint16_t(value & 0xFFFF);
    setText(Text(value_));
}

QString THotKey::Text(std::uint16_t value) {
    if (value == 0) return tr("None");
    int modifiers = 0;
    if (value & kHotKeyShift) modifiers |= Qt::ShiftModifier;
    if (value & kHotKeyCtrl) modifiers |= Qt::ControlModifier;
    if (value & kHotKeyAlt) modifiers |= Qt::AltModifier;
    const std::optional<THotKeyKey> key = HotKeyKeyOf(std::uint8_t(value & 0xFF));
    if (!key) {
        // A value no box writes: its modifiers, and the code itself.
        QString prefix = modifiers ? QKeySequence(modifiers | Qt::Key_A).toString(QKeySequence::NativeText) : QString();
        prefix.chop(1);
        return prefix + QStringLiteral("0x%1").arg(value & 0xFF, 2, 16, QLatin1Char('0'));
    }
    // Keypad keys carry KeypadModifier, so their text differs from that of the main keys.
    if (key->keypad) modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination::fromCombined(modifiers | key->qtKey)).toString(QKeySequence::NativeText);
}

QSize THotKey::minimumSizeHint() const {
    int widest = 0;
    // Measures every code the table knows, each with kHotKeyModifiers, in the box's font.
    for (int vk = 1; vk < 256; ++vk)
        if (HotKeyKeyOf(std::uint8_t(vk)))
            widest = std::max(widest, fontMetrics().horizontalAdvance(Text(std::uint16_t(kHotKeyModifiers | vk))));
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The edit's own text margin is 2 pixels a side; the style adds its frame.
    const QSize contents(widest + 4 + textMargins().left() + textMargins().right(), QLineEdit::minimumSizeHint().height());
    const QSize size = style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this);
    // Only the width changes; the height stays the line edit's own.
    return {size.width(), QLineEdit::minimumSizeHint().height()};
}

QSize THotKey::sizeHint() const { return {minimumSizeHint().width(), QLineEdit::sizeHint().height()}; }

bool THotKey::passesThrough(const QKeyEvent *event) {
    // Only Shift, Ctrl and Alt count, so keypad or Meta flags do not stop plain Tab from passing.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
        return mods == Qt::NoModifier;
    default:
        return false;
    }
}

bool THotKey::event(QEvent *event) {
    // Alt+letter belongs to the box while it has the focus, not to the labels' accelerators; Ctrl+Tab is a
    // key to capture, not a move of the focus.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!passesThrough(key)) {
            // Accepting the override makes Qt deliver the key to the box as a KeyPress instead of
            // firing a shortcut.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKey::keyPressEvent(QKeyEvent *event) {
    // Pass-through keys are ignored so the dialog gets them, and a read-only box takes no key at
    // all.
    if (passesThrough(event) || isReadOnly()) {
        event->ignore();
        return;
    }
    event->accept();
    if (isModifierKey(event->key())) return;
    capture(event);
}

void THotKey::capture(const QKeyEvent *event) {
    std::uint16_t modifiers = 0;
    if (event->modifiers() & Qt::ShiftModifier) modifiers |= kHotKeyShift;
    if (event->modifiers() & Qt::ControlModifier) modifiers |= kHotKeyCtrl;
    if (event->modifiers() & Qt::AltModifier) modifiers |= kHotKeyAlt;
    const bool shift = modifiers & kHotKeyShift;
    std::uint8_t vk = 0;
    // The native key code is looked up first; events without one fall back to the Qt key.
    if (event->nativeVirtualKey() != 0)
        vk = VirtualKeyOfKeysym(event->nativeVirtualKey(), shift);
    else
        vk = VirtualKeyOfQtKey(event->key(), event->modifiers() & Qt::KeypadModifier, shift);
    // A key the table lacks changes nothing; a refused combination clears the box.
    if (vk == 0) return;
    // With the default hcNone and hcShift, F5 alone or Shift+F5 clears the box to None, while
    // Ctrl+F5 is kept.
    SetHotKey((invalidKeys_ & combinationOf(modifiers)) ? 0 : (modifiers | vk));
}

// Key releases are swallowed too, so none reaches QLineEdit.
void THotKey::keyReleaseEvent(QKeyEvent *event) { event->accept(); }

void THotKey::mousePressEvent(QMouseEvent *event) {
    // Focus, but no text selection or cursor placing: the box holds a key, not text.
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void THotKey::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }
