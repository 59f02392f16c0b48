// A folder of the test's own holding copies of ztsvcctl and ztserver with a ztserver.conf for a free
// port on 127.0.0.1, the service's notify socket, and the user the database runs as. The including test
// program defines ZT_SVCCTL and ZT_SERVER, the programs' paths.
#pragma once

#include "ChildProcess.h"
#include "NotifyListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

namespace zt::testing {

class OfficeServerFixture : public ::testing::Test {
protected:
    // A guard against a hang (a first start runs initdb), never the expected time.
    static constexpr std::chrono::seconds kServerPatience{60};

    TempFolder folder;
    NotifyListener notify{folder.file("notify")};
    bool userAvailable = false;
    std::optional<std::string> user = DatabaseUser(userAvailable);
    int port = FreePort();
    std::unique_ptr<ChildProcess> service;

    void SetUp() override {
        if (!userAvailable) GTEST_SKIP() << "run as root, and there is no \"postgres\" user to run the database";
        ASSERT_NE(port, 0);
        CopyProgram(ZT_SVCCTL, folder.file("ztsvcctl"));
        CopyProgram(ZT_SERVER, folder.file("ztserver"));
        WriteFile(folder.file("ztserver.conf"), "data = data\nlisten = 127.0.0.1\nport = " + std::to_string(port) + "\n");
        GiveTo(folder.path(), user);
    }

    void TearDown() override {
        if (service && service->running()) {
            service->signal(SIGTERM);
            service->waitFor(kServerPatience);
        }
        service.reset();  // kills whatever is left of its process group
        // PostgreSQL's helpers live in sessions of their own; its immediate shutdown takes them down.
        const std::string pidFile = ReadFile(folder.file("data/postmaster.pid"));
        if (!pidFile.empty()) kill(std::stoi(pidFile), SIGQUIT);
    }
};

}  // namespace zt::testing
