#pragma once
// What a user's own environment would carry into a test program and into every program it starts: libpq's
// variables (another login, a service, demands on TLS), the files libpq reads from the login's home
// folder, the marks of a Wayland session, and the desktop's settings for Qt. The test mains drop them
// before anything runs; a test that wants one of them sets it itself. Plain C++, for the mains with and
// without Qt.

namespace zt::testing {

// Unsets every variable whose name starts with PG, points libpq's per-user files (~/.pgpass,
// ~/.pg_service.conf, ~/.postgresql/) at a path that does not exist, and unsets WAYLAND_DISPLAY,
// XDG_SESSION_TYPE and Qt's scaling, style, theme and input method variables. Call it while the program
// has one thread.
void IgnoreUserEnvironment();

// Where libpq's per-user files are looked for instead: nothing is there.
inline constexpr const char *kNoUserFile = "/nonexistent/zentary-tests/none";

}  // namespace zt::testing
