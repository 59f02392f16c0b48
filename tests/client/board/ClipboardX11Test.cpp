// Cut and Paste with the display's own clipboard, on a real X server (Xvfb) with the real board window:
// another X client (xclip) puts text on the clipboard and reads back what the board cut, and the keys
// come through XTest as a user's do.
#include "BoardWindowFixture.h"
#include "board/ControlRules.h"
#include "XInput.h"

#include <QAction>
#include <QProcess>
#include <QTest>
#include <QToolButton>

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using zt::testing::Xdotool;

// The bounds keep a broken run from hanging the test; they are no measure of speed.
constexpr int kBound = 20000;

class ClipboardX11 : public BoardWindowFixture {
protected:
    void SetUp() override {
        BoardWindowFixture::SetUp();
        DataMod->FUserKey = 0;
        DataMod->FUserName = QStringLiteral("admin");
        UpdateMainControls(false);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override {
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished();
        }
        BoardWindowFixture::TearDown();
    }
    // The clipboard as another client reads it; this program answers meanwhile, as its owner may be.
    static QString clipboardSeenElsewhere() {
        QProcess reader;
        reader.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, kBound));
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
    static bool press(const char *keys) { return Xdotool({"key", "--clearmodifiers", keys}); }

    QProcess owner;  // the other client while it holds the clipboard
};

TEST_F(ClipboardX11, CutAndPasteGoThroughTheDisplaysClipboard) {
    QTest::mouseClick(form->BitBtnEmpEdit, Qt::LeftButton);
    ASSERT_EQ(DataMod->TableEmp->State(), zt::db::dsEdit);
    zt::ui::TDBEdit *remark = form->DBEditRemark;
    remark->setFocus();
    remark->selectAll();
    QTest::keyClicks(remark, "abc");
    remark->setSelection(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CutItem->isEnabled(); }, kBound));
    EXPECT_FALSE(form->PasteItem->isEnabled()) << "the display's clipboard is empty";

    // Another client's text: the board hears of it, and Ctrl+V inserts it before the selection.
    owner.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write("XY");
    owner.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PasteItem->isEnabled(); }, kBound));
    EXPECT_TRUE(form->PasteBtn->isEnabled());
    ASSERT_TRUE(press("ctrl+v"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return remark->text() != "abc"; }, kBound));
    EXPECT_EQ(remark->text(), "aXYbc");
    EXPECT_EQ(remark->cursorPosition(), 3);

    // Ctrl+X: the cut text is on the display's clipboard for every other client.
    remark->setSelection(3, 1);
    ASSERT_TRUE(press("ctrl+x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return remark->text() != "aXYbc"; }, kBound));
    EXPECT_EQ(remark->text(), "aXYc");
    EXPECT_EQ(remark->cursorPosition(), 3);
    EXPECT_EQ(clipboardSeenElsewhere(), "b");
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.state() == QProcess::NotRunning; }, kBound))
        << "the other client let the clipboard go";

    QTest::mouseClick(form->BitBtnEmpPost, Qt::LeftButton);
    EXPECT_EQ(DataMod->TableEmpEmpRemark->AsString(), "aXYc");
}

}  // namespace
