// The Holidays and Groups dialogs as a person sees them on a real X server: every text fits, each label
// stands left of its box on the same line, and the grid shows the rows. With ZT_SCREENSHOT_DIR set, each
// dialog is saved there as a picture to look at.

#include "OfficeDialogsFixture.h"

#include "office/FormGroups.h"
#include "office/FormHolidays.h"

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace zt::datetime;
using zt::testing::OnNextModal;

namespace zt::testing {
namespace {

class ListDialogsOnScreen : public OfficeDialogsTest<SqliteBackend> {
protected:
    void SetUp() override {
        OfficeDialogsTest<SqliteBackend>::SetUp();
        if (HasFatalFailure()) return;
        addHolidays(*database, {{"Christmas", EncodeDate(2026, 12, 25)},
                                {"Boxing Day", EncodeDate(2026, 12, 26)},
                                {"New Year", EncodeDate(2027, 1, 1)}});
        openBoard();
    }
    // The dialog as the screen shows it, saved when asked for.
    static void look(QWidget &dialog, const QString &name) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        std::vector<std::string> clipped = ClippedControls(&dialog);
        // The date edit's own drop-down button is drawn by the edit at the edit's height, arrow only.
        std::erase(clipped, "QToolButton is too small for its text");
        EXPECT_EQ(clipped, std::vector<std::string>{}) << name.toStdString();
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            QWidget *box = label->buddy();
            if (!box) continue;
            const QRect l = label->geometry(), b = box->geometry();
            EXPECT_LT(l.right(), b.left()) << label->text().toStdString() << ": left of its box";
            EXPECT_TRUE(b.top() <= l.center().y() && l.center().y() <= b.bottom())
                << label->text().toStdString() << ": on the line of its box";
        }
        const QString folder = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        // The whole window as the X server has it, frame included when a window manager draws one.
        QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
        if (shot.isNull()) shot = dialog.grab();
        EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png")));
    }
};

TEST_F(ListDialogsOnScreen, HolidaysDialog) {
    bool ran = false;
    OnNextModal<TFormHoliday>([&](TFormHoliday &d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), "Holidays");
        EXPECT_EQ(d.DBGridHoliday->model()->rowCount(), 3);
        look(d, "holidays");
        // Insert: the calendar opens on the new row's date, with the holidays in dark red.
        d.BitBtnHolidayInsert->click();
        QWidget *calendar = reinterpret_cast<QWidget *>(d.DBEditDate->Calendar());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(calendar));
        QApplication::processEvents();
        // The calendar is a window of its own over the dialog: the picture is the screen's.
        const QString folder = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            const QRect area = d.frameGeometry().united(calendar->frameGeometry());
            EXPECT_TRUE(d.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .save(folder + QStringLiteral("/holidays-insert.png")));
        }
        QTest::keyClick(calendar, Qt::Key_Escape);
        d.BitBtnHolidayCancel->click();
        d.ButtonClose->click();
    });
    ShowHolidayForm(form);
    EXPECT_TRUE(ran);
}

TEST_F(ListDialogsOnScreen, GroupsDialog) {
    bool ran = false;
    OnNextModal<TFormGroup>([&](TFormGroup &d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), "Groups");
        EXPECT_EQ(d.DBGridGroup->model()->rowCount(), 2);
        look(d, "groups");
        d.BitBtnGroupEdit->click();
        look(d, "groups-edit");
        d.BitBtnGroupCancel->click();
        d.ButtonClose->click();
    });
    ShowGroupForm(form);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zt::testing
