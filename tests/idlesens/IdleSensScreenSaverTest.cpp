// The activity library on a server without the XSync extension, where it falls back to MIT-SCREEN-SAVER:
// this program hides XSync from the library by defining the extension's query itself (the program's own
// symbols come first for the libraries it loads). Notices then come when the screen saver ends.
#include "activity/ActivityLibrary.h"
#include "ui/Timers.h"

#include "TickCount.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

extern "C" __attribute__((visibility("default"))) Bool XSyncQueryExtension(Display *, int *, int *) { return False; }

using zt::activity::TActivityLibrary;
using zt::testing::MovePointer;
using zt::ui::GetTickCount;

namespace {

TEST(IdleSensScreenSaver, InputEndingTheScreenSaverGivesANoticeAndGetLastTimeFollowsInput) {
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
    XSync(display, False);

    zt::testing::RunTickCountFrom(0xFFFFFFFFu - 999);  // the counter's wrap falls inside the test
    TActivityLibrary library;
    int notices = 0;
    library.OnActivity = [&] { ++notices; };
    ASSERT_TRUE(library.Load());
    library.SetStatus(false, GetTickCount());

    const std::uint32_t beforeInput = GetTickCount();
    ASSERT_TRUE(MovePointer());
    EXPECT_GE(std::int32_t(library.GetLastTime() - beforeInput), -1);

    XScreenSaverInfo info{};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info) && info.state == ScreenSaverOn; }));
    notices = 0;
    ASSERT_TRUE(MovePointer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices > 0; }));

    library.Unload();
    zt::ui::SetTickCountForTesting(nullptr);
    XCloseDisplay(display);
}

}  // namespace
