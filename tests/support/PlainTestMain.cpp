// The main of the test programs without Qt: GoogleTest's own, after the user's environment is put aside.
#include "UserEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    zt::testing::IgnoreUserEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
