// The loader: where it loads the library from, what it does with one that is missing, incomplete or
// refusing, and how notices reach the GUI thread.
#include "activity/ActivityLibrary.h"
#include "ui/Timers.h"

#include "FakeIdleSens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

using zt::activity::TActivityLibrary;

namespace {

// The client's tick counter stands still at a set reading for the length of a test.
class SetTickCount {
public:
    explicit SetTickCount(std::uint32_t reading) {
        zt::ui::SetTickCountForTesting([reading] { return reading; });
    }
    ~SetTickCount() { zt::ui::SetTickCountForTesting(nullptr); }
};

// Whether the library file is loaded in this process.
bool resident(const QString &path) {
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// A folder holding one of the stand-in libraries as libidlesens.so.
class FolderWith {
public:
    explicit FolderWith(const char *library) {
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(library), path() + QStringLiteral("/libidlesens.so")));
    }
    QString path() const { return dir_.path(); }
    QString library() const { return path() + QStringLiteral("/libidlesens.so"); }

private:
    QTemporaryDir dir_;
};

TEST(ActivityLibrary, ALibraryPlantedInTheWorkingFolderIsNeverLoaded) {
    // The test runs with LD_LIBRARY_PATH=. so that a search by name would find the planted one.
    ASSERT_EQ(qgetenv("LD_LIBRARY_PATH"), QByteArray("."));
    FolderWith planted(FAKE_IDLESENS);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(planted.path()));

    constexpr std::uint32_t kNow = 7'000'000;
    SetTickCount clock(kNow);
    TActivityLibrary library;
    EXPECT_TRUE(library.Load());
    EXPECT_FALSE(resident(planted.library()));
    // The real one's last input is the X server's, which started with this test; the planted one's lies
    // an hour back.
    EXPECT_LT(std::int32_t(kNow - library.GetLastTime()), std::int32_t(kFakeIdleSensIdleMs))
        << "the planted library answers";
    EXPECT_EQ(library.Path(), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/zentary/libidlesens.so"));
    EXPECT_TRUE(resident(library.Path()));
    library.Unload();
    QDir::setCurrent(before);
}

TEST(ActivityLibrary, AMissingIncompleteOrRefusingLibraryLeavesNothingLoaded) {
    QTemporaryDir empty;
    FolderWith incomplete(FAKE_IDLESENS_INCOMPLETE), refusing(FAKE_IDLESENS_REFUSING);
    struct Case {
        QString folder;
        const char *line;  // the start of what the loader writes, or none when the library writes its own
    };
    const Case cases[] = {
        {empty.path(), "zentary: the activity library is not loaded: "},
        {incomplete.path(), "zentary: the activity library is not loaded: "},
        {refusing.path(), nullptr},
        {QStringLiteral("lib/zentary"), "zentary: the activity library is not loaded: lib/zentary is not an absolute path"},
    };
    for (const Case &c : cases) {
        TActivityLibrary library(nullptr, c.folder);
        int notices = 0;
        library.OnActivity = [&] { ++notices; };
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(library.Load()) << c.folder.toStdString();
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(library.Loaded());
        EXPECT_FALSE(resident(library.Path())) << "a library that failed stays loaded";
        if (c.line) EXPECT_EQ(written.rfind(c.line, 0), 0u) << written;
        else EXPECT_EQ(written, "");
        library.SetStatus(false, 0);  // not passed on while nothing is loaded
        EXPECT_EQ(library.GetLastTime(), 0u);
        QCoreApplication::processEvents();
        EXPECT_EQ(notices, 0);
    }
}

TEST(ActivityLibrary, NoticesAreQueuedToTheMessageLoopAsOneAndDroppedByTheUnload) {
    FolderWith folder(FAKE_IDLESENS);
    // Just past the counter's wrap, so that the hour back lies before it.
    constexpr std::uint32_t kNow = 256;
    SetTickCount clock(kNow);
    TActivityLibrary library(nullptr, folder.path());
    int notices = 0;
    library.OnActivity = [&] { ++notices; };
    ASSERT_TRUE(library.Load());
    // On the client's counter as it stood at the load, less the moments the system's ran on since.
    const std::uint32_t ago = kNow - library.GetLastTime();
    EXPECT_LE(ago, kFakeIdleSensIdleMs);
    EXPECT_GT(ago, kFakeIdleSensIdleMs - 1000);

    library.SetStatus(false, 0);
    library.SetStatus(false, 0);
    EXPECT_EQ(notices, 0) << "a notice is not delivered from inside the library's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1) << "notices not yet delivered come as one";

    library.SetStatus(false, 0);
    library.Unload();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1) << "a notice arrived after the unload";

    ASSERT_TRUE(library.Load());
    library.SetStatus(false, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 2) << "loaded again, notices come again";
}

}  // namespace
