// The client under a window manager (openbox) on Xvfb, where mapping and focus go through the manager and
// arrive later than the program asks for them: the start-up splash.
#include "app/FormProgress.h"
#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include "WindowManager.h"

namespace {

// The share of a picture's pixels that are black, or nearly.
double blackShare(const QImage &image) {
    qsizetype black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 16) ++black;
    return image.isNull() ? 1.0 : double(black) / double(image.width() * image.height());
}

// What the X server shows of a rectangle of the screen.
QImage onScreen(const QRect &global) {
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
}

// A window's place on the screen as the X server has it.
QRect placed(WId window) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return {};
    Window root = 0, child = 0;
    int x = 0, y = 0, atX = 0, atY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, Window(window), &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display, Window(window), root, 0, 0, &atX, &atY, &child);
    XCloseDisplay(display);
    return QRect(atX, atY, int(width), int(height));
}

// The tables open without the message loop running: what is on the screen before and at each step is what
// the splash painted itself.
TEST(UnderAWindowManager, TheSplashIsOnTheScreenBeforeTheFirstTableAndEachStepOfItsBarIsPainted) {
    zt::testing::WindowManager manager;
    ASSERT_TRUE(manager.running()) << "openbox manages the display";
    ShowSplash(nullptr);
    ASSERT_NE(FormProgress, nullptr);
    // Where the window manager put it, as the X server says: the program has handled no event since.
    const QRect splash = placed(FormProgress->winId());
    const QRect bar(splash.topLeft() + FormProgress->ProgressBar->mapTo(FormProgress, QPoint(0, 0)),
                    FormProgress->ProgressBar->size());
    EXPECT_LT(blackShare(onScreen(splash)), 0.5) << "the splash is painted, not a black rectangle";
    QImage before = onScreen(bar);
    for (int step = 1; step <= 10; ++step) {
        AdvanceSplash(step);
        const QImage now = onScreen(bar);
        EXPECT_NE(now, before) << "step " << step << " of the bar is on the screen";

        before = now;
    }
    delete FormProgress;
    FormProgress = nullptr;
}

}  // namespace
