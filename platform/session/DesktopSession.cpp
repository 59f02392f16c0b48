/*
 * Reads environment variables and returns a sentence naming why the session is Wayland or has no
 * X11 display, or nothing when that cause is absent.
 */
#include "session/DesktopSession.h"

#include <cstdlib>
#include <cstring>

namespace zt::session {

namespace {

// An empty variable counts as unset, so DISPLAY= reads as missing.
bool isSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> WaylandSessionCause() {
    if (isSet("WAYLAND_DISPLAY")) return std::string("this is a Wayland session (WAYLAND_DISPLAY is set)");
    // XDG_SESSION_TYPE must be exactly "wayland" in lower case.
    const char *type = std::getenv("XDG_SESSION_TYPE");
    if (type != nullptr && std::strcmp(type, "wayland") == 0)
        return std::string("this is a Wayland session (XDG_SESSION_TYPE is wayland)");
    return std::nullopt;
}

std::optional<std::string> MissingDisplayCause() {
    if (!isSet("DISPLAY")) return std::string("there is no X11 display (DISPLAY is not set)");
    return std::nullopt;
}

}  // namespace zt::session
