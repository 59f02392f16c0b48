#include "common/HelpPages.h"

#include "common/ProductInfo.h"
#include "ui/DesktopServices.h"
#include "ui/MessageBox.h"
#include "StandInMailer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zt::ui;

namespace {

QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(HelpPage, LiesBesideTheProgramInTheBuildTreeAndCoversTheBoard) {
    const QString page = HelpContentsFile(QStringLiteral(ZT_PROGRAM_DIR));
    ASSERT_FALSE(page.isEmpty()) << "no help page in " << ZT_PROGRAM_DIR;
    EXPECT_EQ(page, QFileInfo(QStringLiteral(ZT_PROGRAM_DIR "/help/index.html")).canonicalFilePath());
    const QString html = readAll(page);
    // Each topic a user looks for has its section.
    for (const char *id : {"statuses", "hotkeys", "views", "record", "lists", "own", "logon", "leaving"})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(id)))) << id;
    for (const char *status : {"In", "Home", "Lunch", "Break", "Out", "Desk", "Idle"})
        EXPECT_TRUE(html.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(status)))) << status;
    for (const char *words : {"Not Here", "First Last", "Last, First", "Phones", "Groups", "Config.", "Hotkeys",
                              "Your Status", "No Return", "Arrival Time"})
        EXPECT_TRUE(html.contains(QLatin1String(words))) << words;
    // Every link of the contents leads to a section of the page.
    QSet<QString> ids;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("id=\"([^\"]+)\"")).globalMatch(html))
        ids.insert(m.captured(1));
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html))
        EXPECT_TRUE(ids.contains(m.captured(1))) << m.captured(1).toStdString();
}

TEST(HelpPage, IsFoundInTheBuildTreeFirstThenInTheInstallTree) {
    struct Case {
        const char *name;
        bool besideProgram, installed;
        const char *found;  // relative to the root, or empty
    } cases[] = {
        {"build tree", true, false, "bin/help/index.html"},
        {"install tree", false, true, "share/zentary/help/index.html"},
        {"both", true, true, "bin/help/index.html"},
        {"neither", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("bin"));
        if (c.besideProgram) writeFile(root.filePath("bin/help/index.html"), "<html></html>");
        if (c.installed) writeFile(root.filePath("share/zentary/help/index.html"), "<html></html>");
        const QString expected = *c.found ? QFileInfo(root.filePath(c.found)).canonicalFilePath() : QString();
        EXPECT_EQ(HelpContentsFile(root.filePath("bin")), expected);
    }
}

TEST(HelpOpener, OpensThePageAndTheHomePageInTheBrowserOrSaysWhyNot) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.filePath("bin"));
    writeFile(root.filePath("share/zentary/help/index.html"), "<html></html>");
    const QUrl page = QUrl::fromLocalFile(QFileInfo(root.filePath("share/zentary/help/index.html")).canonicalFilePath());
    struct Case {
        const char *name;
        std::function<void()> open;
        bool desktopOpens;
        QList<QUrl> opened;
        bool errorBox;
    } cases[] = {
        {"help page", [&] { OpenHelpContents(root.filePath("bin")); }, true, {page}, false},
        {"help page, no browser", [&] { OpenHelpContents(root.filePath("bin")); }, false, {page}, true},
        {"help page missing", [&] { OpenHelpContents(root.filePath("nowhere")); }, true, {}, true},
        {"home page", [] { OpenHomePage(); }, true, {QUrl(kMakerHomePage)}, false},
        {"home page, no browser", [] { OpenHomePage(); }, false, {QUrl(kMakerHomePage)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UrlOpenRecorder urls;
        urls.SetAnswer(c.desktopOpens);
        MessageBoxRecorder boxes;
        c.open();
        EXPECT_EQ(urls.opened(), c.opened);
        EXPECT_EQ(boxes.shown().size(), c.errorBox ? 1u : 0u);
    }
}

// The desktop's handler is only known to have failed once it has ended: the command returns at once, and the
// box comes when the handler exits with an error, not when it succeeds or while it still runs (a browser
// that it keeps open). A stand-in xdg-open records the address, then waits for the test to say how it ends.
TEST(HelpOpener, WatchesTheDesktopsHandlerWithoutWaitingAndSaysSoWhenItFails) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("bin/help/index.html"), "<html></html>");
    const QString page = QFileInfo(root.filePath("bin/help/index.html")).canonicalFilePath();
    const QString opener = root.filePath("handler/xdg-open");
    QDir().mkpath(root.filePath("handler"));
    // The address appears whole (written beside, then renamed); at most a minute's wait, so that a command
    // that waits for it fails instead of hanging.
    zt::testing::StandInMailer::writeScript(
        opener, QStringLiteral("printf '%s\\n' \"$1\" > \"$0.opening\"; mv \"$0.opening\" \"$0.opened\"\n"
                               "i=0; while [ ! -e \"$0.end\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "code=$(cat \"$0.end\" 2>/dev/null); rm -f \"$0.end\"; exit ${code:-3}\n"));
    zt::testing::ScopedEnvironmentVariable path("PATH", (root.filePath("handler") + ":/usr/bin:/bin").toUtf8().constData());
    const auto openers = [] { return QCoreApplication::instance()->findChildren<QProcess *>("UrlOpener").size(); };
    // Whole when it appears: written beside it, then renamed.
    const auto end = [&](const char *code) {
        writeFile(opener + ".ending", code);
        ASSERT_TRUE(QFile::rename(opener + ".ending", opener + ".end"));
    };
    struct Case {
        const char *name;
        int context;
        const char *exitCode;
        const char *fragment;
        bool errorBox;
    } cases[] = {
        {"a browser took it", 0, "0", "", false},
        {"no method available", 2, "3", "context-2", true},
        {"the browser would not start", 1, "4", "context-1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(opener + ".opened");
        MessageBoxRecorder boxes;
        OpenHelpContext(c.context, root.filePath("bin"));
        EXPECT_TRUE(boxes.shown().empty()) << "nothing said before the handler ends";
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(opener + ".opened"); }, 20000));
        QUrl url = QUrl::fromLocalFile(page);
        if (*c.fragment) url.setFragment(QLatin1String(c.fragment));
        EXPECT_EQ(readAll(opener + ".opened").trimmed(), url.toString(QUrl::FullyEncoded)) << "the whole address";
        EXPECT_EQ(openers(), 1) << "still running, and watched";
        EXPECT_TRUE(boxes.shown().empty()) << "nothing said while it runs";
        end(c.exitCode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openers() == 0; }, 20000)) << "its end is seen";
        ASSERT_EQ(boxes.shown().size(), c.errorBox ? 1u : 0u);
        if (c.errorBox) {
            EXPECT_TRUE(boxes.shown()[0].text.contains("index.html")) << boxes.shown()[0].text.toStdString();
        }
    }
}

// F1 reaches the program while the box is open, and quick presses start handlers that fail together: while
// one box says that the page did not open, a further failure opens no second box over it. Each stand-in
// xdg-open ends once the test has left it an exit code, which stays there for those started after it.
TEST(HelpOpener, ShowsOneBoxAtATimeForPressesThatFail) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("bin/help/index.html"), "<html></html>");
    const QString opener = root.filePath("handler/xdg-open");
    QDir().mkpath(root.filePath("handler"));
    zt::testing::StandInMailer::writeScript(
        opener, QStringLiteral("i=0; while [ ! -e \"$0.end\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "code=$(cat \"$0.end\" 2>/dev/null); exit ${code:-3}\n"));
    zt::testing::ScopedEnvironmentVariable path("PATH", (root.filePath("handler") + ":/usr/bin:/bin").toUtf8().constData());
    const auto openers = [] { return QCoreApplication::instance()->findChildren<QProcess *>("UrlOpener"); };
    const auto running = [&] {
        const QList<QProcess *> all = openers();
        return std::count_if(all.begin(), all.end(), [](QProcess *p) { return p->state() != QProcess::NotRunning; });
    };
    const auto end = [&](const char *code) {
        writeFile(opener + ".ending", code);
        ASSERT_TRUE(QFile::rename(opener + ".ending", opener + ".end"));
    };
    const auto press = [&] { OpenHelpContents(root.filePath("bin")); };
    const auto pressPageGone = [&] { OpenHelpContents(root.filePath("nowhere")); };
    struct Case {
        const char *name;
        std::function<void()> first;
        int times;                         // pressed this often before any handler ends
        std::function<void()> pressInBox;  // once, while the first box is open; may be empty
        const char *shownText;
    } cases[] = {
        {"two quick presses", press, 2, {}, "index.html"},
        {"pressed again in the box", press, 1, press, "index.html"},
        {"pressed again in the box, page gone", press, 1, pressPageGone, "index.html"},
        {"page gone, pressed again in the box", pressPageGone, 1, pressPageGone, "cannot be found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(opener + ".end");
        MessageBoxRecorder boxes;
        int inBox = 0;
        // What the box's own loop would do: take the press, then the handlers' ends.
        boxes.whileShown = [&](const MessageBoxRecorder::Box &) {
            if (inBox++ > 0) return;
            if (c.pressInBox) c.pressInBox();
            EXPECT_TRUE(QTest::qWaitFor([&] { return running() == 0; }, 20000)) << "the handlers end";
        };
        for (int i = 0; i < c.times; ++i) c.first();
        end("3");
        ASSERT_TRUE(QTest::qWaitFor([&] { return openers().isEmpty(); }, 20000)) << "their ends are seen";
        EXPECT_EQ(boxes.shown().size(), 1u);
        if (!boxes.shown().empty()) {
            EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String(c.shownText))) << boxes.shown()[0].text.toStdString();
        }
    }
}

// Without any xdg-open the box comes at once.
TEST(HelpOpener, SaysSoAtOnceWhenTheDesktopHasNoHandler) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("bin/help/index.html"), "<html></html>");
    QDir().mkpath(root.filePath("empty"));
    zt::testing::ScopedEnvironmentVariable path("PATH", root.filePath("empty").toUtf8().constData());
    MessageBoxRecorder boxes;
    OpenHelpContents(root.filePath("bin"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
