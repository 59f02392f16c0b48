/*
 * Grabs each hot key on the root window of a display connection of its own, once for every
 * combination of the lock modifiers, so that Caps, Num or Scroll Lock do not stop it firing.
 * ErrorTrap brackets the requests so that X errors come back as refusal reasons. A socket notifier
 * drives readEvents, which turns matching KeyPress events into pressed calls and, on a change of
 * the keyboard or modifier mapping, regrabs every key in the shared map.
 */
#include "hotkeys/x11/X11HotKeys.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace zt::hotkeys {

namespace {

// Catches the errors of one display's requests while it exists: Xlib reports them asynchronously,
// so the requests are followed by XSync and the first error code is read back. Xlib's handler is
// process-wide; errors of other displays go on to the handler that was installed before.
class ErrorTrap {
public:
    // The XSync before the handler is installed flushes earlier requests, so their errors are not
    // charged to this trap. outer_ keeps an enclosing trap so that nested traps restore in order.
    explicit ErrorTrap(Display *display) : display_(display), outer_(current_) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(&ErrorTrap::handler);
        current_ = this;
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        current_ = outer_;
    }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

    // The first error since the trap was set or last reset, once the server has answered everything.
    int Sync() {
        XSync(display_, False);
        return error_;
    }
    void Reset() { error_ = 0; }

private:
    static int handler(Display *display, XErrorEvent *event) {
        // Walks from the innermost trap outwards. Only the first error of each trap is kept, so a
        // later error cannot hide the cause of the refusal.
        for (ErrorTrap *trap = current_; trap != nullptr; trap = trap->outer_) {
            if (trap->display_ == display) {
                if (trap->error_ == 0) trap->error_ = event->error_code;
                return 0;
            }
        }
        return current_ && current_->previous_ ? current_->previous_(display, event) : 0;
    }

    static inline ErrorTrap *current_ = nullptr;
    Display *display_;
    ErrorTrap *outer_;
    XErrorHandler previous_ = nullptr;
    int error_ = 0;
};

// The modifier bit whose keys carry one of the keysyms, or 0.
unsigned modifierMaskOf(Display *display, XModifierKeymap *map, std::initializer_list<KeySym> keysyms) {
    // The map holds max_keypermod key codes for each of the eight modifier bits, and a zero slot
    // is unused. The first four levels of group 0 of each key are checked for the wanted keysyms.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (code == 0) continue;
            for (int level = 0; level < 4; ++level) {
                const KeySym sym = XkbKeycodeToKeysym(display, code, 0, level);
                for (KeySym wanted : keysyms)
                    if (sym == wanted) return 1u << modifier;
            }
        }
    }
    return 0;
}

QString errorText(Display *display, int code) {
    char text[160] = {};
    XGetErrorText(display, code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

}  // namespace

std::unique_ptr<TX11HotKeys> TX11HotKeys::Open(QObject *parent, QString *error) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = QStringLiteral("cannot open the X11 display %1").arg(qEnvironmentVariable("DISPLAY"));
        return nullptr;
    }
    return std::unique_ptr<TX11HotKeys>(new TX11HotKeys(parent, display));
}

TX11HotKeys::TX11HotKeys(QObject *parent, Display *display) : THotKeys(parent), display_(display) {
    readModifierMasks();
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TX11HotKeys::readEvents);
}

TX11HotKeys::~TX11HotKeys() {
    delete notifier_;
    {
        ErrorTrap trap(display_);
        for (const auto &[id, grab] : grabs_) ungrab(grab);
    }
    XCloseDisplay(display_);
}

void TX11HotKeys::readModifierMasks() {
    XModifierKeymap *map = XGetModifierMapping(display_);
    altMask_ = modifierMaskOf(display_, map, {XK_Alt_L, XK_Alt_R});
    const unsigned num = modifierMaskOf(display_, map, {XK_Num_Lock});
    const unsigned scroll = modifierMaskOf(display_, map, {XK_Scroll_Lock});
    XFreeModifiermap(map);

    // A lock on the same bit as a modifier of the combination would make that modifier optional.
    std::vector<unsigned> locks{LockMask};
    // Num Lock or Scroll Lock joins the locks only on a bit of its own. A bit shared with Alt,
    // Shift or Control would make that modifier optional, and a bit already listed would double
    // the combinations. Example: Num Lock on Mod2 and no Scroll Lock give LockMask and Mod2Mask.
    for (unsigned mask : {num, scroll}) {
        if (mask != 0 && mask != altMask_ && mask != ShiftMask && mask != ControlMask && mask != LockMask &&
            std::find(locks.begin(), locks.end(), mask) == locks.end())
            locks.push_back(mask);
    }
    lockMasks_ = 0;
    for (unsigned mask : locks) lockMasks_ |= mask;
    lockCombos_.clear();
    // Each subset of the n locks becomes one combination, 2^n in all, with subset 0 first. With
    // LockMask and Mod2Mask that gives 0, Lock, Mod2 and Lock|Mod2, so each key is grabbed four
    // times.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned combo = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i)) combo |= locks[i];
        lockCombos_.push_back(combo);
    }
}

std::optional<QString> TX11HotKeys::resolve(const THotKeyCombo &combo, Grab &grab) const {
    grab.code = XKeysymToKeycode(display_, combo.keysym);
    if (grab.code == 0)
        return QStringLiteral("the key %1 is not on this keyboard layout")
            .arg(QString::fromLatin1(XKeysymToString(combo.keysym)));
    if (combo.alt && altMask_ == 0) return QStringLiteral("no modifier of this keyboard carries Alt");
    grab.modifiers = (combo.shift ? ShiftMask : 0) | (combo.ctrl ? ControlMask : 0) | (combo.alt ? altMask_ : 0);
    return std::nullopt;
}

bool TX11HotKeys::sameKey(const THotKeyCombo &a, const THotKeyCombo &b) const {
    Grab first, second;
    // A combination that cannot be resolved falls back to exact equality. Otherwise two keysyms of
    // one physical key count as one key when their modifiers match.
    if (resolve(a, first) || resolve(b, second)) return a == b;
    return first.code == second.code && first.modifiers == second.modifiers;
}

std::optional<QString> TX11HotKeys::grab(int id, const THotKeyCombo &combo) {
    Grab grab;
    if (std::optional<QString> error = resolve(combo, grab)) return error;
    const Window root = DefaultRootWindow(display_);
    ErrorTrap trap(display_);
    for (unsigned locks : lockCombos_) {
        XGrabKey(display_, int(grab.code), grab.modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
        grab.grabbed.push_back(grab.modifiers | locks);
    }
    if (const int error = trap.Sync()) {
        // Some combinations may have been granted before the refusal; none of them is kept.
        ungrab(grab);
        return error == BadAccess ? QStringLiteral("another program holds the key")
                                  : QStringLiteral("the key cannot be grabbed: %1").arg(errorText(display_, error));
    }
    grabs_[id] = std::move(grab);
    readQueuedLater();
    return std::nullopt;
}

void TX11HotKeys::release(int id) {
    auto it = grabs_.find(id);
    // An id the base class still holds with no grab here, as after a regrab that failed, has
    // nothing to release.
    if (it == grabs_.end()) return;
    {
        ErrorTrap trap(display_);
        ungrab(it->second);
    }
    grabs_.erase(it);
    readQueuedLater();
}

void TX11HotKeys::readQueuedLater() {
    // XSync may have read events into Xlib's queue, which the socket no longer announces.
    QMetaObject::invokeMethod(this, &TX11HotKeys::readEvents, Qt::QueuedConnection);
}

void TX11HotKeys::ungrab(const Grab &grab) {
    for (unsigned modifiers : grab.grabbed)
        XUngrabKey(display_, int(grab.code), modifiers, DefaultRootWindow(display_));
}

void TX11HotKeys::readEvents() {
    // Drains Xlib's queue as well as the socket. Events already queued would otherwise wait for
    // the next socket activity.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
    }
}

void TX11HotKeys::handle(XEvent &event) {
    if (event.type == MappingNotify) {
        if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
            XRefreshKeyboardMapping(&event.xmapping);
            regrabAll();
        }
        return;
    }
    if (event.type != KeyPress) return;
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    // Lock bits are dropped, and only Shift, Control and Mod1 to Mod5 are kept. So a press with
    // Num Lock on Mod2 (state Mod2|Control) matches the grab stored as Control alone.
    const unsigned modifiers = event.xkey.state & relevant & ~lockMasks_;
    for (const auto &[id, grab] : grabs_) {
        if (grab.code == event.xkey.keycode && grab.modifiers == modifiers) {
            pressed(id);
            return;
        }
    }
}

void TX11HotKeys::regrabAll() {
    {
        ErrorTrap trap(display_);
        // Every old grab is released before the masks are read again, since its code and modifier
        // sets belong to the old mapping.
        for (const auto &[id, grab] : grabs_) ungrab(grab);
    }
    grabs_.clear();
    readModifierMasks();
    // The shared map keeps each id through the regrab. A key that fails now stays registered
    // without a grab and is reported only on standard error.
    for (const auto &[id, combo] : keys()) {
        if (std::optional<QString> error = grab(id, combo))
            std::fprintf(stderr, "zentary: the hot key of id %d is lost with the new keyboard mapping: %s\n", id,
                         qPrintable(*error));
    }
}

}  // namespace zt::hotkeys
