// ./zt installs the listed packages that are missing before it builds: a copy of the script runs on a list
// of its own, with stand-ins for dpkg-query, id, sudo, apt-get, cmake and ctest that write what they were
// asked into a log, so that nothing is installed or built for real.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

using namespace zt::testing;
namespace fs = std::filesystem;

namespace {

// Comments, blank lines and blanks around a name are not packages.
const char *const kList = "# build tools\n"
                          "cmake\n"
                          "\n"
                          "  libfoo-dev   # with a note\n"
                          "bar\n";

struct Machine {
    std::string installed;  // names dpkg-query reports as installed, each followed by a blank
    int uid = 0;
    bool hasSudo = true;
    bool aptFails = false;
};

struct ZtRun {
    int exitCode = -1;
    std::string output;  // what zt printed
    std::string log;     // what the stand-ins were asked, a line each
};

void writeProgram(const std::string &path, const std::string &body) {
    WriteFile(path, "#!/bin/bash\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

ZtRun runZt(const Machine &m, const std::vector<std::string> &args = {"test"}) {
    TempFolder dir;
    const std::string bin = dir.file("bin"), log = dir.file("log");
    fs::create_directories(dir.file("tree/packaging"));
    fs::create_directories(bin);
    fs::copy_file(ZT_SCRIPT, dir.file("tree/zt"));
    WriteFile(dir.file("tree/packaging/debian-packages"), kList);
    WriteFile(log, "");

    // Only the stand-ins and the few real tools the script needs are on the path, so no real sudo is found.
    for (const std::string tool : {"basename", "dirname", "grep", "env"})
        fs::create_symlink("/usr/bin/" + tool, bin + '/' + tool);
    const std::string record = "echo \"$(basename \"$0\") $*\" >>'" + log + "'\n";
    writeProgram(bin + "/dpkg-query",
                 "case ' " + m.installed + "' in *\" ${@: -1} \"*) printf 'install ok installed';; *) exit 1;; esac\n");
    writeProgram(bin + "/id", "echo " + std::to_string(m.uid) + "\n");
    if (m.hasSudo) writeProgram(bin + "/sudo", record + "exec \"$@\"\n");
    writeProgram(bin + "/apt-get", record + (m.aptFails ? "exit 100\n" : ""));
    writeProgram(bin + "/nproc", "echo 1\n");
    writeProgram(bin + "/cmake", record);
    writeProgram(bin + "/ctest", record);

    ChildOptions options;
    options.argv = {"/bin/bash", dir.file("tree/zt")};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.environment = {"PATH=" + bin};
    options.outputFile = dir.file("output");
    ChildProcess zt(options);
    EXPECT_TRUE(zt.started());
    const std::optional<int> status = zt.waitFor(std::chrono::seconds(60));
    ZtRun run;
    if (status && WIFEXITED(*status)) run.exitCode = WEXITSTATUS(*status);
    run.output = ReadFile(dir.file("output"));
    run.log = ReadFile(log);
    return run;
}

const std::string kBuild = "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo\n"
                           "cmake --build build\n"
                           "ctest --test-dir build --output-on-failure -j 1\n";
const std::string kUpdate = "apt-get update -qq\n";

TEST(ZtSetup, InstallsWhatIsMissingAsRootOrThroughSudoThenBuilds) {
    struct Case {
        const char *what;
        Machine machine;
        std::string log;
        const char *said;  // a line zt prints, or nothing when it says nothing of packages
    } cases[] = {
        {"everything there", {"cmake libfoo-dev bar "}, kBuild, nullptr},
        {"root", {"cmake "},
         kUpdate + "apt-get install -y -qq --no-install-recommends libfoo-dev bar\n" + kBuild,
         "zt: installing libfoo-dev bar\n"},
        {"a user", {"libfoo-dev ", 1000},
         "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq\n" + kUpdate +
             "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends cmake bar\n"
             "apt-get install -y -qq --no-install-recommends cmake bar\n" + kBuild,
         "zt: installing cmake bar\n"},
    };
    for (const Case &c : cases) {
        const ZtRun run = runZt(c.machine);
        EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
        EXPECT_EQ(run.log, c.log) << c.what;
        if (c.said)
            EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << "\n" << run.output;
        else
            EXPECT_EQ(run.output.find("installing"), std::string::npos) << c.what << "\n" << run.output;
    }
}

TEST(ZtSetup, StopsBeforeTheBuildWhenThePackagesCannotGoIn) {
    struct Case {
        const char *what;
        Machine machine;
        const char *said;
    } cases[] = {
        {"apt-get fails", {"cmake ", 0, true, true}, "zt: installing libfoo-dev bar\n"},
        {"a user without sudo", {"cmake ", 1000, false}, "zt: missing libfoo-dev bar; install them as root\n"},
    };
    for (const Case &c : cases) {
        const ZtRun run = runZt(c.machine);
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_EQ(run.log.find("cmake"), std::string::npos) << c.what << "\n" << run.log;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << "\n" << run.output;
    }
}

// The usage, and nothing installed or built: --help with status 0, a word zt does not know with status 2.
TEST(ZtSetup, AnswersHelpAndRefusesAnUnknownCommandBeforeItInstallsOrBuilds) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"--help"}, 0}, {{"-h"}, 0}, {{"bogus"}, 2}, {{"--bogus"}, 2}, {{"--test"}, 2},
    };
    for (const Case &c : cases) {
        const ZtRun run = runZt({"cmake "}, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
        EXPECT_EQ(run.output.rfind("usage: ./zt run|test\n", 0), 0u) << c.args[0] << "\n" << run.output;
        EXPECT_EQ(run.log, "") << c.args[0];
    }
}

}  // namespace
