/*
 * Tests the connection settings dialog and the rules behind it. These cover how the stored
 * protocol and server name become the radio item and address shown, and how a chosen item and
 * typed address become the values stored. They also cover what RunConnectionSettings writes on OK,
 * Cancel, a missing address or a refused write. Protocol and server name live under
 * HKEY_LOCAL_MACHINE and the laptop switch under HKEY_CURRENT_USER. Each case has its own
 * ScopedXdgDirs, so no case sees another's settings.
 */
#include "connection/FormConnParms.h"

#include "settings/AppSettings.h"
#include "TestEnvironment.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <algorithm>
#include <functional>

using zt::testing::OnNextModal;

namespace {

// The laptop switch, stored as "Yes" or "No" in the user's settings, apart from the machine's
// protocol and server name.
const QString kAbortPath = QStringLiteral("Software\\Vostrand\\Zentary\\System\\Abort");
// Returned when a value is absent, so a test can tell a value never stored from one stored empty.
const QString kUnset = QStringLiteral("<unset>");

QString machine(const QString &path) { return RegReadString(HKEY_LOCAL_MACHINE, path, kUnset); }
QString abortValue() { return RegReadString(HKEY_CURRENT_USER, kAbortPath, kUnset); }

TEST(ConnectionSettings, ReadRules) {
    struct ItemCase {
        QString protocol;
        int item;
    } items[] = {
        {"Single User", 0}, {"NetBIOS", 1}, {"TCP/IP", 2}, {"IPX/SPX", 3},
        {"tcp/ip", 3}, {"single user", 3}, {"", 3}, {" TCP/IP", 3},
    };
    // Each name matches only letter for letter and without blanks; anything else, even an empty
    // string, falls to item 3, the same as IPX/SPX.
    for (const ItemCase &c : items) EXPECT_EQ(ProtocolItemOf(c.protocol), c.item) << c.protocol.toStdString();

    struct AddressCase {
        QString serverName, address;
    } addresses[] = {
        {"Zentary@10.0.0.5", "10.0.0.5"}, {"Zentary", ""}, {"Zentary@a@b", "a@b"},
        {"@", ""}, {"Zentary@", ""}, {"Zentary@  ", "  "},
    };
    // The address is everything after the first '@', blanks included, and is empty when there is
    // no '@': a name ending "@a@b" gives "a@b".
    for (const AddressCase &c : addresses) EXPECT_EQ(NetAddressOf(c.serverName), c.address) << c.serverName.toStdString();
}

TEST(ConnectionSettings, WriteRules) {
    struct Case {
        int item;
        QString address;
        bool stored;
        QString protocol, serverName;
    } cases[] = {
        {0, "", true, "Single User", "Zentary"},
        {0, "server.local", true, "Single User", "Zentary"},  // the typed address is not stored
        {1, "x", true, "NetBIOS", "Zentary"},
        {2, "server.local:5433", true, "TCP/IP", "Zentary@server.local:5433"},
        {3, "00000001:0A", true, "IPX/SPX", "Zentary@00000001:0A"},
        {2, "   ", true, "TCP/IP", "Zentary@   "},  // blanks are stored as typed
        {2, "", false, "", ""},
        {3, "", false, "", ""},
        {-1, "", false, "", ""},  // no item chosen counts as an address protocol
    };
    for (const Case &c : cases) {
        // Items 0 and 1 store the bare server name and drop the typed address, while items 2 and 3
        // append '@' and the address. Items 2 and 3 with an empty address, or no item (-1), give
        // no choice at all.
        const std::optional<ConnectionChoice> choice = ConnectionChoiceFor(c.item, c.address);
        ASSERT_EQ(choice.has_value(), c.stored) << c.item << " " << c.address.toStdString();
        if (!choice) continue;
        EXPECT_EQ(choice->protocol, c.protocol);
        EXPECT_EQ(choice->serverName, c.serverName);
    }
}

// Each value is optional, so a case can leave it out of the settings entirely; store writes only
// those present.
struct Stored {
    std::optional<QString> protocol, serverName, abort;
};
struct Shown {
    int item;
    QString address;
    bool laptop;
};

void store(const Stored &s) {
    if (s.protocol) RegWriteString(HKEY_LOCAL_MACHINE, kProtocolPath, *s.protocol);
    if (s.serverName) RegWriteString(HKEY_LOCAL_MACHINE, kServerNamePath, *s.serverName);
    if (s.abort) RegWriteString(HKEY_CURRENT_USER, kAbortPath, *s.abort);
}

TEST(ConnectionSettings, TheDialogShowsTheStoredSettings) {
    struct Case {
        Stored stored;
        Shown shown;
    } cases[] = {
        {{"TCP/IP", "Zentary@db.office.lan", "Yes"}, {2, "db.office.lan", true}},
        {{"IPX/SPX", "Zentary", "No"}, {3, "", false}},
        {{"IPX/SPX", "Zentary@a@b", {}}, {3, "a@b", false}},
        {{{}, "Zentary@db.office.lan", "yes"}, {0, "", false}},  // no protocol: Single user, no address
        {{"NetBIOS", "Zentary@old", "Yes"}, {1, "", true}},
        {{"Tcp/Ip", "Zentary@x", {}}, {3, "x", false}},
    };
    // An address shows only for items 2 and 3: NetBIOS with a stored address shows none, while
    // "Tcp/Ip", an unknown name, counts as item 3 and shows its address.
    for (const Case &c : cases) {
        zt::testing::ScopedXdgDirs dirs;
        store(c.stored);
        // Starts at item -2, which no lookup gives, so a dialog that never ran cannot pass.
        Shown seen{-2, "", false};
        bool groupFocused = false;
        QString caption;
        // Runs once the dialog is shown modally; clicking Cancel ends its loop, so
        // RunConnectionSettings returns.
        OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
            seen = {d.RadioGroupProtocol->ItemIndex(), d.EditNetAddr->text(), d.CheckBoxAbort->isChecked()};
            groupFocused = QApplication::focusWidget() == d.RadioGroupProtocol->Button(seen.item);
            caption = d.windowTitle();
            d.ButtonCancel->click();
        });
        RunConnectionSettings(nullptr);
        EXPECT_EQ(seen.item, c.shown.item);
        EXPECT_EQ(seen.address, c.shown.address);
        EXPECT_EQ(seen.laptop, c.shown.laptop);
        EXPECT_TRUE(groupFocused) << "the protocol group has the focus";
        EXPECT_EQ(caption, "Connection Settings");
    }
}

TEST(ConnectionSettings, OKWritesTheChoiceAndCancelWritesNothing) {
    struct Case {
        int item;
        QString typed;
        bool laptop;
        QString protocol, serverName, abort;
    } cases[] = {
        {2, "db.office.lan", true, "TCP/IP", "Zentary@db.office.lan", "Yes"},
        {0, "db.office.lan", false, "Single User", "Zentary", "No"},
        {3, " ", false, "IPX/SPX", "Zentary@ ", "No"},
    };
    // OK with item 0 stores the bare server name even though an address was typed, and stores the
    // switch as "Yes" or "No".
    for (const Case &c : cases) {
        zt::testing::ScopedXdgDirs dirs;
        zt::ui::MessageBoxRecorder boxes;
        OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
            d.RadioGroupProtocol->Button(c.item)->click();
            d.EditNetAddr->setText(c.typed);
            d.CheckBoxAbort->setChecked(c.laptop);
            d.ButtonOK->click();
        });
        RunConnectionSettings(nullptr);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(machine(kProtocolPath), c.protocol);
        EXPECT_EQ(machine(kServerNamePath), c.serverName);
        EXPECT_EQ(abortValue(), c.abort);
    }

    // Escape after every control has changed closes the dialog without writing, so the values
    // stored beforehand stay.
    zt::testing::ScopedXdgDirs dirs;
    store({"NetBIOS", "Zentary", "No"});
    OnNextModal<TFormConnParms>([](TFormConnParms &d) {
        d.RadioGroupProtocol->Button(2)->click();
        d.EditNetAddr->setText("elsewhere");
        d.CheckBoxAbort->setChecked(true);
        QTest::keyClick(d.EditNetAddr, Qt::Key_Escape);
    });
    RunConnectionSettings(nullptr);
    EXPECT_EQ(machine(kProtocolPath), "NetBIOS");
    EXPECT_EQ(machine(kServerNamePath), "Zentary");
    EXPECT_EQ(abortValue(), "No");
}

// The address box takes no more than the settings read back as the server name: what OK stores is the
// address the next start connects to, never one that reads back empty.
TEST(ConnectionSettings, TheAddressBoxTakesNoMoreThanTheServerNameReadsBack) {
    // 255 less the 8 characters of the server-name prefix and '@' gives 247. Typing 248 or 300
    // letters is cut to 247, and the stored name is 255 long.
    const int longest = 255 - int(QStringLiteral("Zentary@").size());
    for (const int typed : {longest, longest + 1, 300}) {
        SCOPED_TRACE(typed);
        zt::testing::ScopedXdgDirs dirs;
        const QString address = QString(typed, QLatin1Char('a'));
        OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
            d.RadioGroupProtocol->Button(2)->click();
            d.EditNetAddr->clear();
            QTest::keyClicks(d.EditNetAddr, address);
            EXPECT_EQ(d.EditNetAddr->text().size(), std::min(typed, longest));
            d.ButtonOK->click();
        });
        RunConnectionSettings(nullptr);
        EXPECT_EQ(machine(kServerNamePath), QStringLiteral("Zentary@") + address.left(longest));
        OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
            EXPECT_EQ(d.EditNetAddr->text(), address.left(longest)) << "the dialog shows it again";
            d.ButtonCancel->click();
        });
        RunConnectionSettings(nullptr);
    }
}

TEST(ConnectionSettings, AMissingAddressIsRefusedWithTheFocusOnTheAddressBox) {
    zt::testing::ScopedXdgDirs dirs;
    zt::ui::MessageBoxRecorder boxes;
    bool stillOpen = false, addressFocused = false;
    OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
        d.RadioGroupProtocol->Button(3)->click();
        d.RadioGroupProtocol->Button(3)->setFocus();
        QTest::keyClick(d.RadioGroupProtocol->Button(3), Qt::Key_Return);  // Enter: the default button
        // Runs after the Enter key has been handled, to see that the refusal kept the dialog open
        // and moved the focus to the address box.
        QTimer::singleShot(0, [&] {
            stillOpen = d.isVisible();
            addressFocused = QApplication::focusWidget() == d.EditNetAddr;
            d.ButtonCancel->click();
        });
    });
    RunConnectionSettings(nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Network address is required if protocol is TCP/IP or IPX/SPX!");
    EXPECT_EQ(boxes.shown()[0].flags, zt::ui::MB_ICONSTOP);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(addressFocused);
    // A refusal writes nothing, the user's laptop switch included.
    EXPECT_EQ(machine(kProtocolPath), kUnset);
    EXPECT_EQ(abortValue(), kUnset);
}

TEST(ConnectionSettings, ARefusedMachineWriteIsToldStoresNeitherValueAndTheDialogStaysOpen) {
    struct Case {
        const char *name;
        std::function<void(const zt::testing::ScopedXdgDirs &)> refuse;
        QString protocol, serverName;  // as they stay
    } cases[] = {
        {"a file where the machine's settings folder belongs",  // refused even for root
         [](const zt::testing::ScopedXdgDirs &dirs) {
             // A plain file at the settings folder's path keeps the machine's settings file from
             // being created.
             QFile blocker(dirs.configDir() + QStringLiteral("/zentary"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         kUnset, kUnset},
        {"a new protocol would fit, the new address with it would not",
         [](const zt::testing::ScopedXdgDirs &) {
             store({"NetBIOS", "Zentary", {}});
             QFile f(zt::registry::rootFilePath(zt::registry::Root::LocalMachine));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray values = f.readAll();
             f.close();
             // Rewrites the file as a padding line of kMaxFileSize - 5 - size - 2 bytes with its
             // ';' and newline, then the old values. That leaves the file 5 bytes under
             // kMaxFileSize, so the new protocol alone would fit but not together with the longer
             // server name.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // "TCP/IP" is one character shorter than "NetBIOS"; "@db.office.lan" is fourteen longer.
             f.write(";" + QByteArray(zt::registry::kMaxFileSize - 5 - values.size() - 2, 'x') + "\n" + values);
         },
         "NetBIOS", "Zentary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zt::testing::ScopedXdgDirs dirs;
        c.refuse(dirs);
        zt::ui::MessageBoxRecorder boxes;
        bool stillOpen = false;
        OnNextModal<TFormConnParms>([&](TFormConnParms &d) {
            d.RadioGroupProtocol->Button(2)->click();
            d.EditNetAddr->setText("db.office.lan");
            d.CheckBoxAbort->setChecked(true);
            d.ButtonOK->click();
            QTimer::singleShot(0, [&] {
                stillOpen = d.isVisible();
                d.ButtonCancel->click();
            });
        });
        ::testing::internal::CaptureStderr();
        RunConnectionSettings(nullptr);
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, kMachineSettingsRefused);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(machine(kProtocolPath), c.protocol) << "either both values are stored or neither";
        EXPECT_EQ(machine(kServerNamePath), c.serverName);
        EXPECT_EQ(abortValue(), kUnset) << "nothing is stored when the machine's part is refused";
    }
}

TEST(ConnectionSettings, AUserWhoMayNotWriteTheMachinesSettingsStillStoresTheLaptopSwitch) {
    struct Case {
        Stored stored;
        QString protocol, serverName;  // as they stay
    } cases[] = {
        {{"TCP/IP", "Zentary@db.office.lan", {}}, "TCP/IP", "Zentary@db.office.lan"},
        {{"Single User", "Zentary", {}}, "Single User", "Zentary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol.toStdString());
        zt::testing::ScopedXdgDirs dirs;
        store(c.stored);
        // Every write of the machine's settings is refused, even for root: its lock cannot be opened.
        const QString lock = zt::registry::rootFilePath(zt::registry::Root::LocalMachine) + QStringLiteral(".lock");
        // Removes any lock file left by the writes above, so that a directory can take its path.
        QFile::remove(lock);
        ASSERT_TRUE(QDir().mkpath(lock));
        zt::ui::MessageBoxRecorder boxes;
        // Only the switch changes, so OK shows no refusal box and leaves protocol and server name
        // as stored, yet still writes the user's switch.
        OnNextModal<TFormConnParms>([](TFormConnParms &d) {
            d.CheckBoxAbort->setChecked(true);
            d.ButtonOK->click();
        });
        RunConnectionSettings(nullptr);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(abortValue(), "Yes");
        EXPECT_EQ(machine(kProtocolPath), c.protocol);
        EXPECT_EQ(machine(kServerNamePath), c.serverName);
    }
}

TEST(ConnectionSettings, TheDialogsLayoutAndAccelerators) {
    TFormConnParms d(nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.objectName(), "FormConnParms");
    EXPECT_GE(d.width(), 284);
    EXPECT_GE(d.height(), 269);
    EXPECT_EQ(zt::testing::ClippedControls(&d), std::vector<std::string>{});
    EXPECT_EQ(d.RadioGroupProtocol->Items(),
              QStringList({"Single &user", "Net&BIOS", "&Winsock TCP/IP", "Winsock IPX/SP&X"}));
    // Alt+N moves the focus to the address edit; the radio captions carry their own accelerators
    // marked with '&'.
    QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.EditNetAddr);
    // Enter in the dialog presses OK and Escape presses Cancel, which the tests above rely on.
    EXPECT_TRUE(d.ButtonOK->Default());
    EXPECT_TRUE(d.ButtonCancel->Cancel());
}

}  // namespace
