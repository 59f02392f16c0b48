#pragma once
// What kind of desktop session the program runs in, for the parts that need X11 (the global hot keys
// and the activity library). Plain C++: the activity library links it without Qt.

#include <optional>
#include <string>

namespace zt::session {

// The cause, in words, when this is a Wayland session (Xwayland included: its key grabs and idle time
// see only input to X11 windows); none on any other session.
std::optional<std::string> WaylandSessionCause();

// The cause, in words, why no X11 display can be opened here, or none when DISPLAY names one.
std::optional<std::string> MissingDisplayCause();

}  // namespace zt::session
