// The mail system over xdg-email: where it is looked for, the argument vector a stand-in records, and
// what a composer that fails, cannot start or keeps running comes to.
#include "mapi/KorlMapi.h"
#include "mapi/XdgEmail.h"

#include "StandInMailer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>

using namespace zt::mapi;
using zt::testing::ScopedEnvironmentVariable;
using zt::testing::StandInMailer;

namespace {

// Turns C strings into a QStringList for the expected argument vectors, read as UTF-8 so that
// accented names compare equal.
QStringList argv(std::initializer_list<const char *> args) {
    QStringList list;
    for (const char *a : args) list << QString::fromUtf8(a);
    return list;
}

// Only absolute entries are searched. Relative entries (".", "exec") and empty ones (leading,
// doubled or a lone colon) are skipped even though the working folder holds an executable. A file
// without the execute bit and a folder with the program's name are passed over, and a trailing
// slash on an entry still gives one clean path.
TEST(FindOnPath, OnlyAbsoluteFoldersHoldingAnExecutableFile) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/exec");
    QDir().mkpath(root + "/plain");
    // A folder with the program's name must not count as found.
    QDir().mkpath(root + "/folder/xdg-email");
    StandInMailer::writeScript(root + "/exec/xdg-email", "exit 0\n");
    // An empty file, made without the execute bit.
    QFile plain(root + "/plain/xdg-email");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The working folder holds one too, reachable only through relative or empty entries.
    StandInMailer::writeScript(root + "/xdg-email", "exit 0\n");
    const QString cwd = QDir::currentPath();
    // The working folder is switched to the root, so relative or empty entries would reach the
    // root's own executable if they were searched at all.
    ASSERT_TRUE(QDir::setCurrent(root));

    struct Case {
        QString path, found;
    } cases[] = {
        {"", ""},
        {".", ""},
        {":", ""},
        {"exec", ""},
        {".:" + root + "/exec", root + "/exec/xdg-email"},
        {"::" + root + "/plain:" + root + "/folder:" + root + "/exec/", root + "/exec/xdg-email"},
        {root + "/plain", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromStdString(FindOnPath("xdg-email", c.path.toUtf8().constData())), c.found)
            << c.path.toStdString();
    // With no PATH at all, nothing is found.
    EXPECT_EQ(FindOnPath("xdg-email", nullptr), "");
    // Put back so that later tests resolve relative paths as before.
    QDir::setCurrent(cwd);
}

// The name is wrapped in double quotes, with its quotes and backslashes escaped, so commas, angle
// brackets and apostrophes stay inside it. An empty name leaves the bare address, and non-ASCII
// text passes unchanged.
TEST(RecipientArgument, NameAsAQuotedStringOrTheBareAddress) {
    struct Case {
        const char *name, *address, *argument;
    } cases[] = {
        {"Ann Lee", "ann@example.com", "\"Ann Lee\" <ann@example.com>"},
        {"", "ann@example.com", "ann@example.com"},
        {"Sean O'Brien", "sean@example.com", "\"Sean O'Brien\" <sean@example.com>"},
        {"Lee, Ann", "ann@example.com", "\"Lee, Ann\" <ann@example.com>"},
        {"Ann \"Nan\" <Lee>", "ann@example.com", "\"Ann \\\"Nan\\\" <Lee>\" <ann@example.com>"},
        {"back\\slash", "b@example.com", "\"back\\\\slash\" <b@example.com>"},
        {"Zoë Ångström", "zoe@example.com", "\"Zoë Ångström\" <zoe@example.com>"},
    };
    for (const Case &c : cases) EXPECT_EQ(RecipientArgument(c.name, c.address), c.argument) << c.name;
}

// Only the address is refused for a leading dash, which the composer could take for an option; a
// name may start with one because it sits inside quotes. Empty addresses and line breaks in either
// part are refused too.
TEST(RecipientProblem, RefusesWhatTheComposerWouldMisread) {
    struct Case {
        const char *name, *address;
        bool refused;
    } cases[] = {
        {"Ann", "ann@example.com", false},
        {"-Ann", "ann@example.com", false},
        {"Ann", "-ann@example.com", true},
        {"Ann", "--help", true},
        {"Ann", "", true},
        {"Ann\nLee", "ann@example.com", true},
        {"Ann", "ann@example.com\r", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!RecipientProblem({0, MAPI_TO, c.name, c.address, 0}).empty(), c.refused) << c.name << c.address;
}

class XdgEmailTest : public ::testing::Test {
protected:
    // The stand-in alone on PATH; the component looks for it when it is made.
    std::unique_ptr<TKorlMapi> mailerOnPath(StandInMailer &mailer) {
        // Held by the fixture, so PATH stays narrowed for the rest of the test and not just inside
        // this helper.
        path_ = std::make_unique<ScopedEnvironmentVariable>("PATH", mailer.folder().toUtf8().constData());
        auto mapi = std::make_unique<TKorlMapi>();
        // Loaded is true only when the search made at construction found the mailer's program.
        EXPECT_TRUE(mapi->Loaded());
        return mapi;
    }
    std::unique_ptr<ScopedEnvironmentVariable> path_;
};

// Each recipient gets its own --to, --cc or --bcc. The attachment passes only its path, not its
// shown name. The subject and the body follow their options even when they start with dashes, and
// the body joins its lines with LF and ends in one.
TEST_F(XdgEmailTest, EveryValueFollowsItsOwnOption) {
    StandInMailer mailer;
    auto mapi = mailerOnPath(mailer);
    mapi->RecipientsTo << "Ann Lee|ann@example.com" << "-dash name|dash@example.com";
    mapi->RecipientsCC << "Lee, Bo|bo@example.com" << "|cy@example.com";
    mapi->RecipientsBCC << "Zoë O'Brien|zoe@example.com";
    mapi->Attachments.push_back({"/tmp/plan one.txt|Plan", std::nullopt});
    mapi->Subject = "--subject";
    mapi->NoteText << "Hello" << "--body";
    mapi->Logon();
    // Logon only sets a nonzero session: runs() below holds a single run, the one made by the
    // send.
    EXPECT_NE(mapi->Session(), 0u);
    mapi->Options = {mfDialog};
    const SendResult result = mapi->SendMail();
    EXPECT_TRUE(result.ok()) << result.failure;
    mapi->Logoff();
    EXPECT_EQ(mapi->Session(), 0u);

    ASSERT_EQ(mailer.runs().size(), 1u);
    const QStringList expected = QStringList{mailer.program()} +
        argv({"--utf8", "--to", "\"Ann Lee\" <ann@example.com>", "--to", "\"-dash name\" <dash@example.com>",
              "--cc", "\"Lee, Bo\" <bo@example.com>", "--cc", "cy@example.com",
              "--bcc", "\"Zoë O'Brien\" <zoe@example.com>", "--attach", "/tmp/plan one.txt",
              "--subject", "--subject", "--body", "Hello\n--body\n"});
    EXPECT_EQ(mailer.runs()[0], expected);
}

// One refused recipient fails the whole send and names the refused address. No composer runs, so
// the acceptable To recipient is not sent either.
TEST_F(XdgEmailTest, ARefusedRecipientStartsNothing) {
    StandInMailer mailer;
    auto mapi = mailerOnPath(mailer);
    mapi->RecipientsTo << "Ann|ann@example.com";
    mapi->RecipientsCC << "Eve|-oProxyCommand=evil";
    const SendResult result = mapi->SendMail();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.failure.find("-oProxyCommand=evil"), std::string::npos) << result.failure;
    EXPECT_TRUE(mailer.runs().empty());
}

// With only "." on PATH, the planted script is not found, Loaded is false and sending quietly does
// nothing. With "." and an empty entry before the mailer's folder, the mailer is used. The marker
// file shows whether the planted script ever ran.
TEST_F(XdgEmailTest, APlantedComposerInTheWorkingFolderIsNeverRun) {
    QTemporaryDir work;
    const QString marker = work.path() + "/planted-ran";
    StandInMailer::writeScript(work.path() + "/xdg-email", "/usr/bin/touch '" + marker + "'\n");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        ScopedEnvironmentVariable path("PATH", ".");
        TKorlMapi mapi;
        EXPECT_FALSE(mapi.Loaded());
        mapi.RecipientsTo << "Ann|ann@example.com";
        EXPECT_TRUE(mapi.SendMail().ok());
    }
    StandInMailer mailer;
    {
        ScopedEnvironmentVariable path("PATH", (".::" + mailer.folder()).toUtf8().constData());
        TKorlMapi mapi;
        mapi.RecipientsTo << "Ann|ann@example.com";
        EXPECT_TRUE(mapi.SendMail().ok());
    }
    QDir::setCurrent(cwd);
    EXPECT_FALSE(QFile::exists(marker));
    ASSERT_EQ(mailer.runs().size(), 1u);
    EXPECT_EQ(mailer.runs()[0].value(0), mailer.program());
}

// The failure text names the program and how it ended: its exit status, the signal's name, or that
// it could not be started.
TEST_F(XdgEmailTest, AFailingOrUnstartableComposerIsAFailureThatNamesIt) {
    StandInMailer failing(3);
    auto mapi = mailerOnPath(failing);
    mapi->RecipientsTo << "Ann|ann@example.com";
    SendResult result = mapi->SendMail();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.failure.find(failing.program().toStdString()), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find("exit status 3"), std::string::npos) << result.failure;

    // Rewritten after the component found it; the same path is run again at each send.
    StandInMailer::writeScript(failing.program(), "kill -9 $$\n");
    result = mapi->SendMail();
    EXPECT_NE(result.failure.find("SIGKILL"), std::string::npos) << result.failure;

    // Found when the component was made, gone (or unrunnable) when the mail is sent.
    QFile file(failing.program());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An interpreter line that points nowhere makes the start fail while the file itself is still
    // present.
    file.write("#!/nonexistent/interpreter\n");
    file.close();
    result = mapi->SendMail();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.failure.find("could not be started"), std::string::npos) << result.failure;
}

// A composer still running when SendMail returns counts as opened, so the send is ok. After it is
// killed, the test watches for its /proc entry to vanish.
TEST_F(XdgEmailTest, AComposerStillRunningHasOpenedAndIsReapedWhenItEnds) {
    QTemporaryDir dir;
    const QString pidFile = dir.path() + "/pid";
    // The script writes its own process id, and exec keeps that id for the sleep, so the id read
    // back belongs to the process still running.
    StandInMailer mailer(0, "echo $$ > '" + pidFile + "'\nexec /bin/sleep 600\n");
    const QByteArray folder = mailer.folder().toUtf8();
    ScopedEnvironmentVariable path("PATH", folder.constData());
    TKorlMapi mapi(nullptr, XdgEmailSystem::Find(200));
    mapi.RecipientsTo << "Ann|ann@example.com";
    EXPECT_TRUE(mapi.SendMail().ok());

    QFile file(pidFile);
    // Polled, because the send can return before the script has written the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.exists(); })) << "the mailer wrote its process id";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Once it has ended nobody is left to wait for it: the process entry goes (a zombie keeps it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 20000))
        << "the ended mailer left no zombie";
}

}  // namespace
