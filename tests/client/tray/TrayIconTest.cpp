/*
 * Tests of the tray icon component check which shell messages it sends as its visibility, tip and
 * icon change, how mouse messages posted back are routed to the right icon, and how the Qt-backed
 * system shell carries out those messages. A TTrayRecorder in scope collects each message the
 * icons send, so each test builds one before its icons and reads its calls afterwards. The
 * component talks to the shell only while visible: hiding deletes, showing adds with the current
 * tip and icon, and destruction removes a shown icon. TIconManager is a single shared instance
 * that maps an identifier back to its component.
 */
#include "tray/TrayIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <memory>

namespace {

// A solid 16×16 pixmap gives each test a distinct, non-null icon whose cache key can be compared.
QIcon coloured(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

struct Sent {
    unsigned message, flags;
    QString tip;
};

// Reduces the recorded calls to message, flags and tip, the parts compared against the expected
// list.
std::vector<Sent> sent(const TTrayRecorder &shell) {
    std::vector<Sent> out;
    for (const auto &call : shell.calls) out.push_back({call.message, call.data.flags, call.data.tip});
    return out;
}

// Equality and PrintTo let gtest compare vectors of Sent and print them when an expectation fails.
bool operator==(const Sent &a, const Sent &b) { return a.message == b.message && a.flags == b.flags && a.tip == b.tip; }
void PrintTo(const Sent &s, std::ostream *os) { *os << "{" << s.message << ", " << s.flags << ", " << s.tip.toStdString() << "}"; }

TEST(TrayIcon, WhatIsSentWhen) {
    TTrayRecorder shell;
    auto icon = std::make_unique<TTrayNotifyIcon>(nullptr);
    icon->SetHint("Zentary - Guest");
    icon->SetIcon(coloured(Qt::red));
    EXPECT_TRUE(shell.calls.empty()) << "nothing while the icon is not visible";

    // The second show, the repeated hint and the hint set while hidden send nothing at once; a
    // changed hint or icon sends a modify flagged with just that part, and the hidden hint rides
    // on the next add.
    icon->SetIconVisible(true);
    icon->SetIconVisible(true);
    icon->SetHint("Zentary - Guest");
    icon->SetHint("Zentary - Administrator");
    icon->SetIcon(coloured(Qt::blue));
    icon->SetIconVisible(false);
    icon->SetHint("Zentary - Guest");
    icon->SetIconVisible(true);
    icon.reset();

    const std::vector<Sent> expected = {
        {NIM_ADD, 7, "Zentary - Guest"},             // the current tip and icon with the add
        {NIM_MODIFY, NIF_TIP, "Zentary - Administrator"},
        {NIM_MODIFY, NIF_ICON, "Zentary - Administrator"},
        {NIM_DELETE, 7, "Zentary - Administrator"},
        {NIM_ADD, 7, "Zentary - Guest"},
        {NIM_DELETE, 7, "Zentary - Guest"},          // destroying removes a shown icon
    };
    EXPECT_EQ(sent(shell), expected);
    ASSERT_EQ(shell.calls.size(), expected.size());
    // The add carries the manager's callback message number, and later calls reuse the add's
    // identifier so the shell addresses the same icon.
    EXPECT_EQ(shell.calls[0].data.callbackMessage, kTrayMessageId);
    EXPECT_EQ(shell.calls[1].data.id, shell.calls[0].data.id);
}

TEST(TrayIcon, TheTipIsCutAt63CharactersAndAnEmptyIconShowsTheStockOne) {
    struct Case {
        QString hint, tip;
    } cases[] = {
        {"", ""},
        {QString(63, 'a'), QString(63, 'a')},
        {QString(64, 'b'), QString(63, 'b')},
        {QString(200, 'c'), QString(63, 'c')},
        {QString(62, 'd') + QString::fromUtf8("\xF0\x9F\x98\x80"), QString(62, 'd')},  // no half character
    };
    // QString length counts UTF-16 units and the emoji takes two, making 64; cutting at 63 would
    // leave half a surrogate pair, so the tip drops the whole character and keeps 62.
    for (const Case &c : cases) {
        TTrayRecorder shell;
        TTrayNotifyIcon icon(nullptr);
        icon.SetHint(c.hint);
        icon.SetIconVisible(true);
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].data.tip, c.tip) << c.hint.size();
    }

    TTrayRecorder shell;
    TTrayNotifyIcon icon(nullptr);
    icon.SetIconVisible(true);
    // A null QIcon makes the component send a stock icon, and setting a null icon later returns to
    // that same stock icon, as the cache keys confirm.
    const QIcon stock = shell.calls.back().data.icon;
    EXPECT_FALSE(stock.isNull()) << "an empty icon shows the stock one";
    const QIcon own = coloured(Qt::green);
    icon.SetIcon(own);
    EXPECT_EQ(shell.calls.back().data.icon.cacheKey(), own.cacheKey());
    icon.SetIcon(QIcon());
    EXPECT_EQ(shell.calls.back().data.icon.cacheKey(), stock.cacheKey()) << "back to the stock icon";
}

TEST(TrayIcon, MouseMessagesReachOnlyTheirOwnComponent) {
    TTrayRecorder shell;
    TTrayNotifyIcon first(nullptr), second(nullptr);
    int firstClicks = 0, secondClicks = 0;
    // TrayWndProc takes the callback message number, the icon's identifier and the mouse message;
    // in the table only a left double-click fires OnDblClick, with the component as sender, and
    // only a right button press shows the popup menu.
    first.OnDblClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &first);
        ++firstClicks;
    };
    second.OnDblClick = [&](QObject *) { ++secondClicks; };
    auto menu = std::make_unique<QMenu>();
    menu->addAction("Restore");
    first.SetPopupMenu(menu.get());
    TIconManager &manager = TIconManager::Instance();
    ASSERT_NE(first.Identifier(), second.Identifier());

    struct Case {
        unsigned message;
        TTrayNotifyIcon *icon;
        int firstClicks, secondClicks;
        bool menuShown;
    } cases[] = {
        {WM_LBUTTONDBLCLK, &first, 1, 0, false},
        {WM_LBUTTONDBLCLK, &second, 1, 1, false},
        {WM_RBUTTONDOWN, &second, 1, 1, false},  // the second has no menu
        {WM_LBUTTONDOWN, &first, 1, 1, false},
        {WM_LBUTTONUP, &first, 1, 1, false},
        {WM_RBUTTONUP, &first, 1, 1, false},
        {WM_MOUSEMOVE, &first, 1, 1, false},
        {WM_RBUTTONDOWN, &first, 1, 1, true},
    };
    for (const Case &c : cases) {
        // Hiding the menu before each row makes isVisible report only what that row's message did.
        menu->hide();
        manager.TrayWndProc(kTrayMessageId, c.icon->Identifier(), c.message);
        EXPECT_EQ(firstClicks, c.firstClicks) << c.message;
        EXPECT_EQ(secondClicks, c.secondClicks) << c.message;
        EXPECT_EQ(menu->isVisible(), c.menuShown) << c.message;
    }
    manager.TrayWndProc(kTrayMessageId + 1, first.Identifier(), WM_LBUTTONDBLCLK);
    EXPECT_EQ(firstClicks, 1) << "another message number is not the manager's";

    // Once the menu is freed the component reports none, and the right click that follows is
    // handled without it; a null OnDblClick is likewise skipped.
    menu.reset();
    EXPECT_EQ(first.PopupMenu(), nullptr) << "a freed menu is forgotten";
    manager.TrayWndProc(kTrayMessageId, first.Identifier(), WM_RBUTTONDOWN);
    first.OnDblClick = nullptr;
    manager.TrayWndProc(kTrayMessageId, first.Identifier(), WM_LBUTTONDBLCLK);
    EXPECT_EQ(firstClicks, 1);

    // Identifiers stay distinct among live components, and Find maps one back to its component
    // while that component lives.
    const std::uint32_t gone = second.Identifier();
    {
        TTrayNotifyIcon third(nullptr);
        EXPECT_NE(third.Identifier(), gone);
    }
    EXPECT_EQ(manager.Find(gone), &second);
}

// Each entry in taskButton is one change of whether the task button is shown; repeated or
// unchanged settings add nothing, and no tray message is sent.
TEST(TrayIcon, HideTaskHidesTheTaskButtonAndShowsItAgain) {
    TTrayRecorder shell;
    TTrayNotifyIcon icon(nullptr);
    icon.SetHideTask(false);
    icon.SetHideTask(true);
    icon.SetHideTask(true);
    icon.SetHideTask(false);
    EXPECT_EQ(shell.taskButton, (std::vector<bool>{false, true}));
    EXPECT_TRUE(shell.calls.empty());
}

TEST(TrayIcon, LoadingAVisibleIconAddsItOnceMoreWhichTheSystemsShellRefuses) {
    {
        TTrayRecorder shell;
        TTrayNotifyIcon icon(nullptr);
        icon.SetIconVisible(true);
        // Loaded re-adds an icon that is already visible, so the recorder sees a second add, which
        // the system shell below refuses.
        icon.Loaded();
        ASSERT_EQ(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls[1].message, NIM_ADD);
    }
    // TSystemTrayShell keeps one QSystemTrayIcon per identifier: modify and delete fail for an
    // unknown one, a second add fails, and a modify changes only the parts named in flags.
    TSystemTrayShell system;
    TNotifyIconData data;
    data.id = 4711;
    data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.callbackMessage = kTrayMessageId;
    data.icon = coloured(Qt::red);
    data.tip = "Zentary - Guest";
    EXPECT_FALSE(system.NotifyIcon(NIM_MODIFY, data));
    EXPECT_TRUE(system.NotifyIcon(NIM_ADD, data));
    EXPECT_FALSE(system.NotifyIcon(NIM_ADD, data)) << "a second add is refused";
    ASSERT_NE(system.IconOf(4711), nullptr);
    EXPECT_EQ(system.IconOf(4711)->toolTip(), "Zentary - Guest");
    data.tip = "changed";
    data.flags = NIF_ICON;
    EXPECT_TRUE(system.NotifyIcon(NIM_MODIFY, data));
    EXPECT_EQ(system.IconOf(4711)->toolTip(), "Zentary - Guest") << "only the flagged parts change";
    EXPECT_TRUE(system.NotifyIcon(NIM_DELETE, data));
    EXPECT_EQ(system.IconOf(4711), nullptr);
    EXPECT_FALSE(system.NotifyIcon(NIM_DELETE, data));
}

TEST(TrayIcon, TheSystemsShellHandsIconActivityToTheComponent) {
    TSystemTrayShell system;
    TTrayNotifyIcon icon(nullptr);
    int clicks = 0;
    icon.OnDblClick = [&](QObject *) { ++clicks; };
    TNotifyIconData data;
    data.id = icon.Identifier();
    data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.callbackMessage = kTrayMessageId;
    ASSERT_TRUE(system.NotifyIcon(NIM_ADD, data));
    // Only a double-click activation reaches OnDblClick; a single-click trigger does not count.
    Q_EMIT system.IconOf(data.id)->activated(QSystemTrayIcon::DoubleClick);
    Q_EMIT system.IconOf(data.id)->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks, 1);
    system.NotifyIcon(NIM_DELETE, data);
}

}  // namespace
