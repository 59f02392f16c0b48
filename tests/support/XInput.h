#pragma once
// Keyboard and mouse input for tests under Xvfb, generated through XTest by xdotool, so that it
// reaches the display as a user's would.

#include <QStringList>

namespace zt::testing {

// Runs xdotool with the arguments; true when it ran and succeeded. The input has reached the server
// when it returns.
bool Xdotool(const QStringList &arguments);

// Moves the pointer a little: input that no window sees.
bool MovePointer();

}  // namespace zt::testing
