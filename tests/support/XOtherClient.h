#pragma once
// Another X client on the test's display, for checking which keys a program holds. Header only: just the
// tests that link Xlib include it, after their other headers (Xlib's macros clash with them).

#include <X11/Xlib.h>

namespace zt::testing {

class XOtherClient {
public:
    XOtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~XOtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    XOtherClient(const XOtherClient &) = delete;
    XOtherClient &operator=(const XOtherClient &) = delete;

    Display *display() const { return display_; }
    unsigned code(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

    // Grabs the key on the root window and keeps it when granted.
    bool Grab(unsigned code, unsigned modifiers) {
        if (!display_) return false;
        XSync(display_, False);
        trappedError() = 0;
        XErrorHandler previous = XSetErrorHandler(recordError);
        XGrabKey(display_, int(code), modifiers, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return trappedError() == 0;
    }
    void Ungrab(unsigned code, unsigned modifiers) {
        XUngrabKey(display_, int(code), modifiers, DefaultRootWindow(display_));
        XSync(display_, False);
    }
    // Whether the key is free for this client, leaving it free.
    bool CanGrab(unsigned code, unsigned modifiers) {
        if (!Grab(code, modifiers)) return false;
        Ungrab(code, modifiers);
        return true;
    }
    // The same from a client of its own, by key symbol.
    static bool KeyIsFree(KeySym sym, unsigned modifiers) {
        XOtherClient other;
        return other.display() && other.CanGrab(other.code(sym), modifiers);
    }

private:
    static int &trappedError() {
        static int error = 0;
        return error;
    }
    static int recordError(Display *, XErrorEvent *event) {
        trappedError() = event->error_code;
        return 0;
    }

    Display *display_;
};

}  // namespace zt::testing
