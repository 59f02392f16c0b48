// The Select Recipients dialog on a real X server: every text fits, Alt+V opens the view menu below the
// view panel, and screenshots of the dialog and of its menu are written for a look by eye.
#include "mail/FormSendMail.h"
#include "mail/SendMailToEmployees.h"

#include "DataModFixture.h"
#include "WidgetTesting.h"

#include "data/DatabaseSchema.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

using namespace zt::db;
using zt::testing::OnNextModal;

namespace {

// The fixture is the data-module test base as it is; the suite below runs it on SQLite only.
class SelectRecipientsX11 : public zt::testing::DataModTest {};

// Grabs the screen area under the window's frame, title bar included, rather than rendering the
// widget, so the file shows what the X server shows. The folder is made first so that the save has
// a place to write.
void shoot(QWidget *window, const QString &name) {
    const QString folder = QStringLiteral(ZT_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, window->frameGeometry().x(),
                                                                       window->frameGeometry().y(),
                                                                       window->frameGeometry().width(),
                                                                       window->frameGeometry().height());
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name)) << name.toStdString();
}

TEST_P(SelectRecipientsX11, FitsAndOpensItsViewMenuBelowThePanel) {
    // Two groups and five employees, each with an address, give the source list its entries. The
    // long and non-ASCII names are there to test that no text is clipped.
    insertRows(kGroupTable, {{{"GroupName", "Sales"}, {"GroupKey", 1}}, {{"GroupName", "Support"}, {"GroupKey", 2}}});
    std::vector<QVariantMap> rows;
    int key = 0;
    for (auto [first, last] : std::vector<std::pair<const char *, const char *>>{
             {"Ann", "Lee"}, {"Bo", "Dahl"}, {"Sean", "O'Brien"}, {"Zoë", "Ångström"}, {"Maximilian", "Oppenheimer"}})
        rows.push_back(employee(++key, QString::fromUtf8(first), QString::fromUtf8(last), "In", 0, 0,
                                {{"EmpEMail", QStringLiteral("e%1@example.com").arg(key)}}));
    insertRows(kEmployeeTable, rows);
    openDataMod();

    bool ran = false;
    // The lambda gets the next TFormSendMail shown modally. SendMailToEmployees below returns only
    // once the lambda has closed the dialog, and ran proves the lambda ran at all.
    OnNextModal<TFormSendMail>([&](TFormSendMail &d) {
        ran = true;
        // An empty vector means no control's text was found clipped.
        EXPECT_EQ(zt::testing::ClippedControls(&d), std::vector<std::string>{});
        d.ListBoxSource->clearSelection();
        for (const char *text : {"<Sales>", "Zoë Ångström"})
            d.ListBoxSource->findItems(QString::fromUtf8(text), Qt::MatchExactly).value(0)->setSelected(true);
        d.ButtonTo->click();
        d.ListBoxSource->clearSelection();
        d.ListBoxSource->findItems("Bo Dahl", Qt::MatchExactly).value(0)->setSelected(true);
        d.ButtonCC->click();
        // The short wait lets the copied entries paint before the screenshot is taken.
        QTest::qWait(100);
        shoot(&d, "select-recipients.png");

        QTest::keyClick(&d, Qt::Key_V, Qt::AltModifier);
        // Not an ASSERT: the dialog is still to be closed below, or its run would never end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.PopupMenuView->isVisible(); })) << "Alt+V opened the view menu";
        // The menu's top-left corner must be two pixels below the view panel's bottom-left corner,
        // both in global coordinates.
        EXPECT_EQ(d.PopupMenuView->pos(), d.PanelView->mapToGlobal(QPoint(0, d.PanelView->height() + 2)));
        EXPECT_TRUE(d.MenuItemFirstLast->isChecked());
        QTest::qWait(100);
        // The second shot covers the union of the dialog and menu frames, because the menu may
        // reach past the dialog.
        const QRect both = d.frameGeometry().united(d.PopupMenuView->frameGeometry());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(),
                                                                           both.height());
        EXPECT_TRUE(shot.save(QStringLiteral(ZT_SCREENSHOT_DIR "/select-recipients-view-menu.png")));
        d.PopupMenuView->close();
        d.ButtonCancel->click();
    });
    // FirstName gives the first-last order, which the checked MenuItemFirstLast confirms.
    SendMailToEmployees(nullptr, "FirstName");
    EXPECT_TRUE(ran);
}

// The looks do not depend on the backend.
INSTANTIATE_TEST_SUITE_P(Backends, SelectRecipientsX11, ::testing::Values(Backend::Sqlite), zt::testing::backendName);

}  // namespace
