// The network user name is the effective user's login name, as the system's own tool reports it.
#include "session/NetworkUserName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string commandOutput(const char *command) {
    std::string out;
    if (FILE *pipe = popen(command, "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(NetworkUserName, IsTheEffectiveUsersLoginName) {
    const std::string expected = commandOutput("id -un");
    ASSERT_FALSE(expected.empty());
    const std::optional<std::string> name = zt::session::NetworkUserName();
    if (expected.size() > zt::session::kNetworkUserNameMax) {
        EXPECT_FALSE(name) << "a longer name counts as none";
    } else {
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, expected);
    }
}

}  // namespace
