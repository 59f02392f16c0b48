// The client under a window manager (openbox) on Xvfb, where mapping and focus go through the manager and
// arrive later than the program asks for them: the start-up splash, and the menus' keys after a dialog.
#include "BoardWindowFixture.h"
#include "XInput.h"
#include "WidgetTesting.h"

#include "accounts/FormLogon.h"
#include "accounts/PasswordDialogs.h"
#include "app/FormProgress.h"
#include "app/StartUp.h"
#include "board/AboutBox.h"
#include "connection/FormConnParms.h"
#include "mail/FormSendMail.h"
#include "office/DefaultsDialog.h"
#include "office/FormGroups.h"
#include "office/FormHolidays.h"
#include "office/HotKeysDialog.h"
#include "office/WorkWeekDialog.h"
#include "status/FormReturn.h"
#include "status/FormStatus.h"
#include "board/ControlRules.h"
#include "common/MessageBoxes.h"
#include "ui/DataControls.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <functional>
#include <memory>
#include <vector>

#include "WindowManager.h"

namespace {

using zt::testing::WindowManager;

// Guards against a hang, never the expected time: the manager is another process, slow on a busy machine.
constexpr int kPatienceMs = 60000;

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

// A property of a window as 32-bit items (atoms, cardinals), empty when the window has none.
std::vector<unsigned long> property32(WId window, const char *name) {
    std::vector<unsigned long> items;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return items;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, Window(window), atom, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && format == 32 && data) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return items;
}

// The names of the actions the window manager allows on a window.
QStringList allowedActions(WId window) {
    QStringList names;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return names;
    for (unsigned long atom : property32(window, "_NET_WM_ALLOWED_ACTIONS")) {
        if (char *name = XGetAtomName(display, Atom(atom))) {
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    XCloseDisplay(display);
    return names;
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

class BoardUnderAWindowManager : public BoardWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.running()) << "openbox manages the display";
        BoardWindowFixture::SetUp();
        DataMod->FUserKey = 0;
        DataMod->FUserName = QStringLiteral("admin");
        UpdateMainControls(false);
        form->activateWindow();
        ASSERT_TRUE(hasKeys(*form)) << "the board has the focus";
    }
    static bool press(const QString &keys) { return zt::testing::Xdotool({"key", keys}); }
    // Waits until keys typed reach the window, as a user waits to see it focused before typing.
    static bool hasKeys(QWidget &window) {
        return QTest::qWaitFor([&] { return WindowManager::HasInputFocus(window.winId()); }, kPatienceMs);
    }
    // Return as a user presses it, once the manager has given the dialog the focus; a dialog that never
    // gets it is closed, so that the test fails instead of hanging.
    static void closeWithReturn(QWidget &dialog) {
        if (hasKeys(dialog) && press("Return")) return;
        ADD_FAILURE() << "the dialog did not get the focus";
        dialog.close();
    }

    zt::testing::WindowManager manager;  // before the window is shown
};

// Every dialog's title bar has the system menu's Close and neither Minimise nor Maximise: in its window
// flags, in the decorations and functions it asks the window manager for, and, for a dialog border, in what
// openbox then allows (openbox keeps Minimise on every window whatever it is asked). The main window keeps
// both.
TEST_F(BoardUnderAWindowManager, EveryDialogHasATitleBarWithCloseOnly) {
    // The decorations and functions of the desktop's window hints (flags, functions, decorations).
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncAll = 1, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
    constexpr unsigned long kDecorAll = 1, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64;
    const std::pair<const char *, std::function<zt::ui::TForm *()>> dialogs[] = {
        {"Logon", [this] { return new TFormLogon(form); }},
        {"Set Password", [this] { return new TFormSetPassword(form); }},
        {"Change Password", [this] { return new TFormChangePassword(form, QString()); }},
        {"About", [this] { return new TAboutBox(form); }},
        {"Return", [this] { return new TFormReturn(form); }},
        {"Your Status", [this] { return new TFormStatus(form); }},
        {"Connection Settings", [this] { return new TFormConnParms(form); }},
        {"New Employee Defaults", [this] { return new TFormDefaults(form, true); }},
        {"Hotkeys", [this] { return new TFormHotKeys(form); }},
        {"Work Week", [this] { return new TFormWorkWeek(form); }},
        {"Holidays", [this] { return new TFormHoliday(form); }},
        {"Groups", [this] { return new TFormGroup(form); }},
        {"Select Recipients", [this] { return new TFormSendMail(form); }},
    };
    // What the window asks for and what openbox makes of it; a dialog border is not resizable either.
    auto closeOnly = [&](QWidget &dialog, bool dialogBorder) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kPatienceMs));
        const WId window = dialog.winId();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !allowedActions(window).isEmpty(); }, kPatienceMs)) << "openbox manages it";
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const std::vector<unsigned long> hints = property32(window, "_MOTIF_WM_HINTS");
        ASSERT_GE(hints.size(), 3u) << "the window asks for its decorations";
        ASSERT_TRUE(hints[0] & kDecorations);
        EXPECT_FALSE(hints[2] & kDecorAll);
        EXPECT_EQ(hints[2] & (kDecorTitle | kDecorMenu), kDecorTitle | kDecorMenu) << "a title bar with its menu";
        EXPECT_FALSE(hints[2] & (kDecorMinimize | kDecorMaximize)) << "no Minimise or Maximise button";
        ASSERT_TRUE(hints[0] & kFunctions);
        EXPECT_FALSE(hints[1] & (kFuncAll | kFuncMinimize | kFuncMaximize));
        EXPECT_TRUE(hints[1] & kFuncClose);
        if (!dialogBorder) return;
        const QStringList actions = allowedActions(window);
        EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ") || actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"))
            << actions.join(' ').toStdString();
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_RESIZE")) << "a dialog border keeps its size";
    };
    for (const auto &[name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<zt::ui::TForm> dialog(make());
        dialog->show();
        closeOnly(*dialog, dialog->BorderStyle() == zt::ui::TBorderStyle::Dialog);
        dialog->hide();
    }
    {
        SCOPED_TRACE("a message box");
        zt::testing::ModalSteps steps;
        auto shown = steps.when<QMessageBox>([&](QMessageBox &box) {
            closeOnly(box, false);
            box.close();
        });
        ProductMessageBox(QStringLiteral("A message."), zt::ui::MB_ICONINFORMATION);
        EXPECT_TRUE(*shown);
    }
    const std::vector<unsigned long> board = property32(form->winId(), "_MOTIF_WM_HINTS");
    const QStringList boardActions = allowedActions(form->winId());
    EXPECT_TRUE(boardActions.contains("_NET_WM_ACTION_MINIMIZE") && boardActions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"))
        << "the main window keeps both: " << boardActions.join(' ').toStdString();
    ASSERT_GE(board.size(), 3u);
    EXPECT_TRUE(!(board[0] & kDecorations) || (board[2] & kDecorAll) ||
                (board[2] & (kDecorMinimize | kDecorMaximize)) == (kDecorMinimize | kDecorMaximize))
        << "the main window's decorations: " << board[0] << ' ' << board[2];
}

// On the managed window, as a user types and clicks: Tab leaves the board for the next control and
// Shift+Tab comes back with the same employee current; a click on an arrow of the Config page's up-downs
// steps the number under the default style.
TEST_F(BoardUnderAWindowManager, TabLeavesTheBoardAndTheConfigArrowsTakeClicks) {
    ASSERT_TRUE(DataMod->TableEmp->FindKey({QStringLiteral("Lukas"), QStringLiteral("Meyer")}));
    form->DBGridEmp->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->DBGridEmp; }, kPatienceMs));
    ASSERT_TRUE(press("Tab"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() && QApplication::focusWidget() != form->DBGridEmp; }, kPatienceMs))
        << "Tab left the board";
    ASSERT_TRUE(press("shift+Tab"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->DBGridEmp; }, kPatienceMs)) << "and Shift+Tab came back";
    EXPECT_EQ(DataMod->TableEmpEmpFirstName->AsString(), "Lukas");

    DataMod->TableEmp->Edit();
    UpdateMainControls(true);
    form->TabbedNotebookEmp->setCurrentIndex(4);
    zt::ui::TUpDown *lunch = form->UpDownLunchDuration;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([lunch] { return lunch->isVisible() && lunch->isEnabled(); }, kPatienceMs));
    const int before = lunch->Position();
    ASSERT_LT(before, lunch->Max());
    // The upper arrow, where it is painted: the upper half of the control at the field's right end.
    const QPoint up = lunch->mapToGlobal(QPoint(lunch->width() / 2, lunch->height() / 4));
    ASSERT_TRUE(zt::testing::Xdotool({"mousemove", QString::number(up.x()), QString::number(up.y()), "click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lunch->Position() == before + lunch->Increment(); }, kPatienceMs))
        << "the click stepped Lunch from " << before << " to " << lunch->Position();
    EXPECT_EQ(form->EditLunchDuration->text(), QString::number(lunch->Position()));
    zt::testing::MovePointer();
}

// After a modal dialog closes, the first Alt+letter opens its menu, as in any other program. A letter
// that a control of the window shares with a menu would go to each in turn, the control first.
TEST_F(BoardUnderAWindowManager, TheFirstAltLetterAfterADialogOpensItsMenu) {
    const std::pair<const char *, std::function<void()>> dialogs[] = {
        {"the about box",
         [this] {
             zt::testing::ModalSteps steps;
             auto closed = steps.when<TAboutBox>([](TAboutBox &box) { closeWithReturn(box); });
             form->OnClick(form->HelpAboutItem);
             EXPECT_TRUE(*closed);
         }},
        {"a message box",
         [] {
             zt::testing::ModalSteps steps;
             auto closed = steps.when<QMessageBox>([](QMessageBox &box) { closeWithReturn(box); });
             ProductMessageBox(QStringLiteral("A message."), zt::ui::MB_ICONINFORMATION);
             EXPECT_TRUE(*closed);
         }},
    };
    const std::pair<QString, QMenu *> menus[] = {{"alt+t", form->Lists1}, {"alt+h", form->Help1}, {"alt+f", form->File1}};
    for (const auto &[dialog, openAndClose] : dialogs) {
        for (const auto &[keys, menu] : menus) {
            SCOPED_TRACE(std::string(dialog) + ", then " + keys.toStdString());
            openAndClose();
            ASSERT_TRUE(hasKeys(*form)) << "the board has the focus again";
            ASSERT_TRUE(press(keys));
            EXPECT_TRUE(QTest::qWaitFor([menu = menu] { return menu->isVisible(); }, kPatienceMs)) << "the menu opened";
            press("Escape");
            press("Escape");
            ASSERT_TRUE(QTest::qWaitFor([menu = menu] { return !menu->isVisible(); }, kPatienceMs));
            ASSERT_TRUE(QTest::qWaitForWindowActive(form, kPatienceMs));
        }
    }
}

}  // namespace
