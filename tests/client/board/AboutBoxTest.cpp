/*
 * Tests the About box in two ways. It ends by its Close button, by Enter, or by closing the
 * window, and each time it is deleted only when deferred deletes are delivered, after which the
 * form count is back to where it was. It also shows the product's title, version, maker texts and
 * built-in 54×50 picture, with no control clipped.
 */
#include "board/AboutBox.h"

#include "common/ProductInfo.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

using zt::testing::OnNextModal;

namespace {

TEST(AboutBox, EndsByItsButtonByEnterAndByTheWindowsCloseAndIsReleasedAfterwards) {
    const std::pair<const char *, std::function<void(TAboutBox &)>> ways[] = {
        {"Close button", [](TAboutBox &b) { b.Button1->click(); }},
        {"Enter", [](TAboutBox &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"window close", [](TAboutBox &b) { b.close(); }},
    };
    for (const auto &[name, way] : ways) {
        // A QPointer turns null when the box is deleted, so it tells whether the box still exists
        // after ShowAbout returns.
        QPointer<TAboutBox> shown;
        // The form count taken before the box opens; a box that is never released would leave it
        // one higher.
        const int forms = zt::ui::FormCount();
        OnNextModal<TAboutBox>([&](TAboutBox &b) {
            shown = &b;
            way(b);
        });
        ShowAbout(nullptr);
        ASSERT_FALSE(shown.isNull()) << name << ": released at the next pass, not at once";
        EXPECT_FALSE(shown->isVisible()) << name;
        // Only DeferredDelete events are delivered. This is what frees the box, which ShowAbout
        // leaves to a deferred delete instead of deleting it at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull()) << name;
        EXPECT_EQ(zt::ui::FormCount(), forms) << name;
    }
}

TEST(AboutBox, ShowsTheProductsTextsAndPictureUnclipped) {
    TAboutBox box(nullptr);
    box.show();
    EXPECT_EQ(box.windowTitle(), "About Zentary");
    EXPECT_EQ(box.Label1->text(), "Zentary for Linux");
    EXPECT_EQ(box.Label3->text(), "Version 2.1");
    EXPECT_EQ(box.Label2->text(), kMakerName);
    EXPECT_EQ(box.Label5->text(), kMakerHomePage);
    EXPECT_TRUE(box.Label1->font().bold());
    EXPECT_EQ(box.Label1->font().pixelSize(), 13);
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(54, 50)) << "the picture is built into the program";
    EXPECT_EQ(box.Button1->text(), "Close");
    EXPECT_GE(box.width(), 285);
    EXPECT_GE(box.height(), 178);
    EXPECT_EQ(zt::testing::ClippedControls(&box), std::vector<std::string>{});
}

}  // namespace
