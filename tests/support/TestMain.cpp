// The main of every Qt test program: the program's own application object (so that its exception,
// hint and activation handlers work as in the client) on the offscreen platform (unless the test is run
// under a real display), settings and data folders that are not the user's, and none of the user's
// database or session variables.
#include "TestEnvironment.h"
#include "UserEnvironment.h"

#include <gtest/gtest.h>

#include "ui/Application.h"

int main(int argc, char **argv) {
    zt::testing::IgnoreUserEnvironment();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zt::testing::ScopedXdgDirs dirs;
    zt::ui::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
