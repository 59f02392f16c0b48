// Another workstation of the office for the tests: the client as it starts, whose user logs on through
// the Logon dialog of its start-up.
//   zt_second_workstation <server name> <logon name> <password>
// Run it with XDG folders of its own. It writes its machine settings for the server (TCP/IP), starts as
// zentary does, logs on, prints what its window shows, one "<what> <value>" a line, then "ready"; when its
// standard input closes, it logs off (OK in the Your Status dialog), prints the caption again and ends.

#include "accounts/FormLogon.h"
#include "app/StartUp.h"
#include "board/MainForm.h"
#include "common/ACComboBox.h"
#include "data/DataMod.h"
#include "settings/AppSettings.h"
#include "status/FormStatus.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const char *what, const QString &value) {
    std::printf("%s %s\n", what, value.toUtf8().constData());
    std::fflush(stdout);
}
void say(const char *what, bool value) { say(what, value ? QStringLiteral("1") : QStringLiteral("0")); }

void sayBoxes(const zt::ui::MessageBoxRecorder &boxes, size_t &told) {
    for (; told < boxes.shown().size(); ++told) say("box", QString(boxes.shown()[told].text).replace(u'\r', u' '));
}

}  // namespace

int main(int argc, char **argv) {
    // Never the user's own settings: the settings folders are the caller's to give.
    if (argc != 4 || !qEnvironmentVariableIsSet("XDG_CONFIG_HOME") || !qEnvironmentVariableIsSet("XDG_CONFIG_DIRS")) {
        std::fprintf(stderr, "usage: XDG_CONFIG_HOME=... XDG_CONFIG_DIRS=... XDG_DATA_HOME=... "
                             "zt_second_workstation <server name> <logon name> <password>\n");
        return 2;
    }
    const QString serverName = QString::fromLocal8Bit(argv[1]);
    const QString logonName = QString::fromLocal8Bit(argv[2]);
    const QString password = QString::fromLocal8Bit(argv[3]);
    zt::ui::TApplication app(argc, argv);
    RegWriteGroup(HKEY_LOCAL_MACHINE)
        .WriteString(kProtocolPath, QStringLiteral("TCP/IP"))
        .WriteString(kServerNamePath, serverName)
        .Store();

    zt::ui::MessageBoxRecorder boxes;
    size_t told = 0;
    zt::testing::ModalSteps steps;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);

    // The client's first activation opens the Logon dialog; the user fills it in.
    steps.when<TFormLogon>([&](TFormLogon &d) {
        // Clicks reach a window that is on the screen.
        if (!QTest::qWaitForWindowExposed(&d)) say("error", QStringLiteral("the Logon dialog never showed"));
        d.EditName->lineEdit()->clear();
        QTest::keyClicks(d.EditName->lineEdit(), logonName);
        QTest::keyClicks(d.EditPassword, password);
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
        if (d.ModalResult() == zt::ui::mrNone) d.ButtonCancel->click();
    });
    auto tell = [&] {
        TDataMod &dm = *DataMod;
        TMainForm &f = *MainForm;
        sayBoxes(boxes, told);
        say("caption", f.windowTitle());
        say("user", QString::number(dm.FUserKey));
        say("status", dm.FUserKey > 0 ? dm.TableEmpEmpStatus->AsString() : QString());
        say("insert", f.BitBtnEmpInsert->isEnabled());
        say("delete", f.BitBtnEmpDelete->isEnabled());
        say("edit", f.BitBtnEmpEdit->isEnabled());
        say("home", f.BitBtnHome->isEnabled());
        say("statusbox", f.ComboBoxStatus->isVisible() && f.ComboBoxStatus->isEnabled());
        say("statustext", f.ComboBoxStatus->currentText());
        say("changepassword", f.MenuItemChangePassword->isEnabled());
        say("idlehooks", f.IdleHooksLoaded());
        say("rowstate", QString::number(int(dm.TableEmp->State())));
        say("ready", QString());
        input.setEnabled(true);
    };

    // Start-up is complete once the first activation's logon is over.
    QTimer started;
    started.callOnTimeout([&] {
        if (!MainForm || !DataMod || !DataMod->FReady || QApplication::activeModalWidget()) return;
        started.stop();
        zt::ui::Guarded(MainForm, tell);
    });
    started.start(10);

    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
        input.setEnabled(false);
        // Not away: the logoff asks for the status to leave, which OK keeps.
        steps.when<TFormStatus>([&](TFormStatus &d) {
            say("statusdialog", d.ComboBoxStatus->currentText());
            d.ButtonOK->click();
        });
        zt::ui::Guarded(MainForm, [&] { MainForm->MenuItemLogoff->trigger(); });
        sayBoxes(boxes, told);
        say("caption", MainForm->windowTitle());
        say("idlehooks", MainForm->IdleHooksLoaded());
        app.Terminate();
    });

    const int status = RunStart(app, 0);
    sayBoxes(boxes, told);
    return status;
}
