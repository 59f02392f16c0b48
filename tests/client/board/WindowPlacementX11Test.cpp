// Where the real board window opens on an X display, with and without a window manager (openbox): what
// the X server has of its frame is compared with the screen's available area. Run at 1280x1024 and at
// 1024x768.
#include "BoardWindowFixture.h"

#include "settings/AppSettings.h"
#include "ui/DataControls.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>
#include <optional>

#include "WindowManager.h"

namespace {

// The outermost window of the client's own window below the root: the window manager's frame, or the
// window itself when nobody frames it; its place and size as the X server has them, border included.
QRect frameOnTheServer(WId window) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return {};
    Window current = Window(window), root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(display, current, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        current = parent;
    }
    Window child = 0;
    int x = 0, y = 0, atX = 0, atY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, current, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display, current, root, 0, 0, &atX, &atY, &child);
    XCloseDisplay(display);
    return QRect(atX - int(border), atY - int(border), int(width + 2 * border), int(height + 2 * border));
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class WindowPlacement : public BoardWindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox manages the display";
        }
        BoardWindowFixture::SetUp();
    }
    void TearDown() override {
        BoardWindowFixture::TearDown();
        manager.reset();
    }
    // The window's frame once it is within the screen's available area, as the X server has it; the last
    // frame seen when it never gets there.
    QRect frameOnceWithinTheScreen() {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        QRect frame;
        const bool within = QTest::qWaitFor(
            [&] {
                frame = frameOnTheServer(form->winId());
                return available().contains(frame);
            },
            10000);
        EXPECT_TRUE(within) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                            << frame.height() << " on " << available().width() << "x" << available().height();
        return frame;
    }

    std::optional<zt::testing::WindowManager> manager;  // before the window is shown
};

// A window saved at 2000,1200 with 1200x900 on a larger screen opens whole on this one, cut to its size.
TEST_P(WindowPlacement, BoundsSavedOnALargerScreenAreBroughtOntoThisOne) {
    delete form;
    WriteAppInteger("Main\\Left", 2000);
    WriteAppInteger("Main\\Top", 1200);
    WriteAppInteger("Main\\Width", 1200);
    WriteAppInteger("Main\\Height", 900);
    form = new TMainForm(nullptr);
    form->LogonAtFirstActivation = false;
    form->show();
    const QRect frame = frameOnceWithinTheScreen();
    const QRect area = available();
    EXPECT_TRUE(frame.width() == area.width() || frame.width() >= 1200) << "as wide as the screen allows";
    EXPECT_TRUE(frame.height() == area.height() || frame.height() >= 900) << "as tall as the screen allows";
}

// At the first start every page of the record shows whole, without scrolling: the Config page's buttons,
// the Status page's Notes box at a usable height; and the frame stays within the screen.
TEST_P(WindowPlacement, TheFirstStartShowsTheRecordsPagesWholeWithinTheScreen) {
    frameOnceWithinTheScreen();
    QTabWidget *notebook = form->TabbedNotebookEmp;
    for (int i = 0; i < notebook->count(); ++i) {
        SCOPED_TRACE(notebook->tabText(i).toStdString());
        notebook->setCurrentIndex(i);
        auto *area = qobject_cast<QScrollArea *>(notebook->currentWidget());
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->isVisible() && area->widget()->isVisible(); }));
        QApplication::sendPostedEvents();
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "nothing to scroll";
        const QRect view = area->viewport()->rect();
        for (QWidget *control : area->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible()) continue;
            const QRect at(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(view.contains(at)) << control->objectName().toStdString() << " is in view";
        }
    }
    const int line = form->DBMemo1->fontMetrics().lineSpacing();
    EXPECT_GE(form->DBMemo1->viewport()->height(), 5 * line) << "the Notes box holds five lines";
}

INSTANTIATE_TEST_SUITE_P(X11, WindowPlacement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "UnderOpenbox" : "WithoutAWindowManager");
                         });

}  // namespace
