// One workstation of the office for the system test: the client as zentary starts it (its start-up and
// board window, over the office server by TCP/IP), driven through its own widgets and dialogs by commands
// on standard input.
//   zt_system_workstation <server name> <clock: yyyy-MM-ddTHH:mm:ss>
// Run it with XDG folders of its own, and PGUSER and PGPASSFILE for its login. One command a line, its
// fields split by tabs; each is answered with one line, "ok[ <text>]" or "error <text>", after one
// "box <text>" line for every message box the client showed since the last answer. The client's clock
// stands at the given moment; its tick counter runs ahead of the system's by what "advance" adds.
//
//   first-password <pw>            the New Password dialog of the administrator's first logon
//   logon <name> <pw>              the Logon dialog (the one of start-up, else through the Logon command)
//   add-group <name>               through the Groups dialog
//   add-holiday <name>             through the Holidays dialog, on the day its insert proposes -> ok <day>
//   new-employee <first> <last>    Insert, the names typed in; the record stays open for:
//     phone <type> <number> | email <address> | member <group> | mark-idle | hotkey <status> <letter>
//     (Ctrl+Alt+<letter> in the Hotkeys dialog) | password <pw> (Set Password dialog)
//   post | cancel                  the record buttons
//   edit <name>                    the employee's row clicked on the board, then Edit -> ok edit | ok refused
//   row <name>                     the board's row -> ok <status>\t<return>\t<remark>
//   caption                        -> ok <window title>
//   tick                           the board's window in front, and its minute tick now
//   advance <ms>                   the tick counter moves on by that much since start-up

#include "accounts/FormLogon.h"
#include "accounts/PasswordDialogs.h"
#include "app/StartUp.h"
#include "board/MainForm.h"
#include "common/ACComboBox.h"
#include "data/DataMod.h"
#include "datetime/DateTime.h"
#include "office/FormGroups.h"
#include "office/FormHolidays.h"
#include "office/HotKeysDialog.h"
#include "settings/AppSettings.h"
#include "ui/Application.h"
#include "TickCount.h"
#include "ui/MessageBox.h"
#include "WidgetTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using zt::testing::ModalSteps;

// Bounds that keep a broken run from hanging, never a measure of speed.
constexpr int kPatienceMs = 60000;

zt::ui::MessageBoxRecorder *boxes = nullptr;
size_t told = 0;

void sayLine(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void sayBoxes() {
    for (; boxes && told < boxes->shown().size(); ++told)
        sayLine(QStringLiteral("box ") + QString(boxes->shown()[told].text).replace(u'\r', u' '));
}

struct Failure {
    QString why;
};
[[noreturn]] void fail(const QString &why) { throw Failure{why}; }

void expect(bool condition, const QString &why) {
    if (!condition) fail(why);
}

// Clicks reach a window once it is on the screen.
void onScreen(QWidget &w) { expect(QTest::qWaitForWindowExposed(&w, kPatienceMs), w.windowTitle() + " never showed"); }

void click(QWidget *button) {
    expect(button->isVisible() && button->isEnabled(), button->objectName() + " cannot be clicked");
    QTest::mouseClick(button, Qt::LeftButton);
}

void type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Steps a box to the item with the text by its arrow keys, as a user does.
void choose(QComboBox *box, const QString &text) {
    const int target = box->findText(text);
    expect(target >= 0, box->objectName() + " has no item " + text);
    box->setFocus();
    for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    expect(box->currentText() == text, box->objectName() + " shows " + box->currentText());
}

// Runs `open`, which shows a modal dialog of class T, with `steps` run on that dialog.
template <class T>
void withDialog(const std::function<void()> &open, std::function<void(T &)> steps) {
    ModalSteps modal;
    QString failed;
    auto ran = modal.when<T>([&](T &d) {
        try {
            onScreen(d);
            steps(d);
        } catch (const Failure &f) {
            failed = f.why;
            d.close();
        }
    });
    open();
    if (!failed.isEmpty()) fail(failed);
    expect(*ran, QStringLiteral("the dialog never opened"));
}

TMainForm &form() {
    expect(MainForm && DataMod && DataMod->FReady, QStringLiteral("the board is not up"));
    return *MainForm;
}

void waitFor(const std::function<bool()> &condition, const QString &what) {
    expect(QTest::qWaitFor(condition, kPatienceMs), what);
}

// The board's row of the employee (by the name the board shows); -1 when none.
int boardRow(const QString &name) {
    QAbstractItemModel *model = form().DBGridEmp->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == name) return row;
    return -1;
}

QString boardCell(int row, const QString &column) {
    QAbstractItemModel *model = form().DBGridEmp->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == column) return model->index(row, c).data().toString();
    fail("the board has no column " + column);
}

int advancedMs = 0;

// Why a password dialog refused what was typed; told with the answer.
QString refusedByDialog;

void fillLogon(TFormLogon &d, const QString &name, const QString &password) {
    d.EditName->lineEdit()->clear();
    QTest::keyClicks(d.EditName->lineEdit(), name);
    QTest::keyClicks(d.EditPassword, password);
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    if (d.ModalResult() != zt::ui::mrNone) return;
    refusedByDialog = QStringLiteral("the Logon dialog refused the logon");
    d.ButtonCancel->click();
}

void fillNewPassword(TFormSetPassword &d, const QString &password) {
    QTest::keyClicks(d.EditNewPassword, password);
    QTest::keyClicks(d.EditNewPasswordRetype, password);
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    if (d.ModalResult() != zt::ui::mrNone) return;
    refusedByDialog = QStringLiteral("the New Password dialog refused the password");
    d.ButtonCancel->click();
}

const std::map<QString, THotKey *TFormHotKeys::*> kHotKeyBoxes = {
    {QStringLiteral("In"), &TFormHotKeys::HotKeyIn},       {QStringLiteral("Home"), &TFormHotKeys::HotKeyHome},
    {QStringLiteral("Lunch"), &TFormHotKeys::HotKeyLunch}, {QStringLiteral("Break"), &TFormHotKeys::HotKeyBreak},
    {QStringLiteral("Out"), &TFormHotKeys::HotKeyOut},     {QStringLiteral("Desk"), &TFormHotKeys::HotKeyDesk},
};

class Commands {
public:
    // The answer's text after "ok"; a Failure or an exception makes it an error. `later` is set by a
    // command whose answer must wait until the modal run it acted in has returned.
    QString run(const QStringList &c, std::function<bool()> &later) {
        const QString &what = c.value(0);
        auto arg = [&](int i) {
            expect(i < c.size(), what + " needs more fields");
            return c[i];
        };
        auto noModal = [] { return !QApplication::activeModalWidget() && MainForm && DataMod && DataMod->FReady; };
        if (what == QStringLiteral("first-password")) {
            // The dialog that the first activation opens by itself, in a modal run of its own: filled from
            // that run, answered once it has returned.
            auto ran = startUp_.when<TFormSetPassword>([password = arg(1)](TFormSetPassword &d) {
                if (QTest::qWaitForWindowExposed(&d, kPatienceMs)) fillNewPassword(d, password);
            });
            later = [ran, noModal] { return *ran && noModal(); };
            return {};
        }
        if (what == QStringLiteral("logon")) {
            if (!DataMod->FReady || qobject_cast<TFormLogon *>(QApplication::activeModalWidget())) {
                auto ran = startUp_.when<TFormLogon>([name = arg(1), password = arg(2)](TFormLogon &d) {
                    if (QTest::qWaitForWindowExposed(&d, kPatienceMs)) fillLogon(d, name, password);
                });
                later = [ran, noModal] { return *ran && noModal(); };
                return {};
            }
            withDialog<TFormLogon>([] { form().MenuItemLogon->trigger(); },
                                   [&](TFormLogon &d) { fillLogon(d, arg(1), arg(2)); });
            if (!refusedByDialog.isEmpty()) fail(std::exchange(refusedByDialog, {}));
            return {};
        }
        TMainForm &f = form();
        if (what == QStringLiteral("caption")) return f.windowTitle();
        if (what == QStringLiteral("add-group")) {
            withDialog<TFormGroup>([&] { f.MenuItemGroup->trigger(); }, [&](TFormGroup &d) {
                click(d.BitBtnGroupInsert);
                type(d.DBEditGroup, arg(1));
                click(d.BitBtnGroupPost);
                click(d.ButtonClose);
            });
            return {};
        }
        if (what == QStringLiteral("add-holiday")) {
            QString day;
            withDialog<TFormHoliday>([&] { f.MenuItemHoliday->trigger(); }, [&](TFormHoliday &d) {
                click(d.BitBtnHolidayInsert);
                // The calendar opens on the proposed day; Enter takes it.
                auto *calendar = reinterpret_cast<QWidget *>(d.DBEditDate->Calendar());
                waitFor([&] { return calendar->isVisible(); }, QStringLiteral("no calendar"));
                QTest::keyClick(calendar, Qt::Key_Return);
                type(d.DBEditName, arg(1));
                day = d.DBEditDate->text();
                click(d.BitBtnHolidayPost);
                click(d.ButtonClose);
            });
            return day;
        }
        if (what == QStringLiteral("new-employee")) {
            click(f.BitBtnEmpInsert);
            type(f.DBEditFirstName, arg(1));
            type(f.DBEditLastName, arg(2));
            return {};
        }
        if (what == QStringLiteral("phone")) {
            f.TabbedNotebookEmp->setCurrentIndex(1);
            click(f.BitBtnPhoneInsert);
            choose(f.DBComboBoxType, arg(1));
            type(f.DBEditNumber, arg(2));
            click(f.BitBtnPhonePost);
            return {};
        }
        if (what == QStringLiteral("email")) {
            f.TabbedNotebookEmp->setCurrentIndex(2);
            type(f.DBEditEMail, arg(1));
            return {};
        }
        if (what == QStringLiteral("member")) {
            f.TabbedNotebookEmp->setCurrentIndex(3);
            click(f.BitBtnEmpGroupInsert);
            choose(f.DBLookupComboBoxGroup, arg(1));
            click(f.BitBtnEmpGroupPost);
            return {};
        }
        if (what == QStringLiteral("mark-idle")) {
            f.TabbedNotebookEmp->setCurrentIndex(4);
            QCheckBox *box = f.DBCheckBoxMarkIdle;
            expect(box->isVisible() && box->isEnabled(), QStringLiteral("Mark Idle cannot be checked"));
            box->setFocus();
            if (!box->isChecked()) QTest::keyClick(box, Qt::Key_Space);
            expect(f.DBCheckBoxMarkIdle->isChecked(), QStringLiteral("Mark Idle stays off"));
            return {};
        }
        if (what == QStringLiteral("hotkey")) {
            const auto box = kHotKeyBoxes.find(arg(1));
            expect(box != kHotKeyBoxes.end() && arg(2).size() == 1, QStringLiteral("no such hot key"));
            f.TabbedNotebookEmp->setCurrentIndex(4);
            withDialog<TFormHotKeys>([&] { click(f.ButtonHotKeys); }, [&](TFormHotKeys &d) {
                THotKey *key = d.*(box->second);
                key->setFocus();
                QTest::keyClick(key, Qt::Key(Qt::Key_A + (arg(2).at(0).toUpper().unicode() - u'A')),
                                Qt::ControlModifier | Qt::AltModifier);
                expect(key->text() == "Ctrl+Alt+" + arg(2).toUpper(), "the box shows " + key->text());
                click(d.ButtonOK);
            });
            return {};
        }
        if (what == QStringLiteral("password")) {
            f.TabbedNotebookEmp->setCurrentIndex(4);
            withDialog<TFormSetPassword>([&] { click(f.ButtonSetPassword); },
                                         [&](TFormSetPassword &d) { fillNewPassword(d, arg(1)); });
            if (!refusedByDialog.isEmpty()) fail(std::exchange(refusedByDialog, {}));
            return {};
        }
        if (what == QStringLiteral("post")) {
            click(f.BitBtnEmpPost);
            expect(!f.BitBtnEmpPost->isEnabled(), QStringLiteral("the record is still open"));
            return {};
        }
        if (what == QStringLiteral("cancel")) {
            click(f.BitBtnEmpCancel);
            return {};
        }
        if (what == QStringLiteral("edit")) {
            const int row = boardRow(arg(1));
            expect(row >= 0, arg(1) + " is not on the board");
            zt::ui::TDBGrid *grid = f.DBGridEmp;
            const QModelIndex cell = grid->model()->index(row, 0);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            expect(boardCell(grid->currentIndex().row(), QStringLiteral("Name")) == arg(1),
                   QStringLiteral("the click missed the row"));
            click(f.BitBtnEmpEdit);
            return f.BitBtnEmpPost->isEnabled() ? QStringLiteral("edit") : QStringLiteral("refused");
        }
        if (what == QStringLiteral("row")) {
            const int row = boardRow(arg(1));
            expect(row >= 0, arg(1) + " is not on the board");
            return boardCell(row, QStringLiteral("Status")) + u'\t' + boardCell(row, QStringLiteral("Return")) + u'\t' +
                   boardCell(row, QStringLiteral("Remark"));
        }
        if (what == QStringLiteral("tick")) {
            // A board that is not in front is not refreshed by its tick.
            f.activateWindow();
            f.raise();
            waitFor([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
                    QStringLiteral("the board never came to the front"));
            // The minute tick now instead of at the next minute: its message, the armed timer gone. The
            // tick arms the timer again, unless a lost connection ends the board.
            f.Timers->KillTimer(1);
            f.Timers->PostTimer(1);
            waitFor([&] { return !MainForm || f.Timers->Armed(1) || f.FForcedClose; }, QStringLiteral("no tick"));
            return {};
        }
        if (what == QStringLiteral("advance")) {
            advancedMs = arg(1).toInt();
            return {};
        }
        fail("unknown command " + what);
    }

private:
    // Steps for the dialogs of start-up, which open in modal runs of their own.
    ModalSteps startUp_;
};

}  // namespace

int main(int argc, char **argv) {
    // Never the user's own settings: the settings folders are the caller's to give.
    if (argc != 3 || !qEnvironmentVariableIsSet("XDG_CONFIG_HOME") || !qEnvironmentVariableIsSet("XDG_CONFIG_DIRS") ||
        !qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        std::fprintf(stderr, "usage: XDG_CONFIG_HOME=... XDG_CONFIG_DIRS=... XDG_DATA_HOME=... "
                             "zt_system_workstation <server name> <clock yyyy-MM-ddTHH:mm:ss>\n");
        return 2;
    }
    const QString serverName = QString::fromLocal8Bit(argv[1]);
    const QDateTime clock = QDateTime::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
    if (!clock.isValid()) {
        std::fprintf(stderr, "zt_system_workstation: not a moment: %s\n", argv[2]);
        return 2;
    }
    zt::datetime::setClockForTesting(zt::datetime::EncodeDate(clock.date().year(), clock.date().month(), clock.date().day()) +
                                     zt::datetime::EncodeTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
    // From a minute before the counter's wrap, plus what "advance" adds.
    zt::testing::RunTickCountFrom(0xFFFFFFFFu - 59'999, &advancedMs);

    zt::ui::TApplication app(argc, argv);
    RegWriteGroup(HKEY_LOCAL_MACHINE)
        .WriteString(kProtocolPath, QStringLiteral("TCP/IP"))
        .WriteString(kServerNamePath, serverName)
        .Store();

    zt::ui::MessageBoxRecorder recorder;
    boxes = &recorder;
    Commands commands;
    QByteArray buffered;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Commands from the moment the board exists; the start-up's own loop runs before that.
    input.setEnabled(false);
    QTimer boardMade;
    boardMade.callOnTimeout([&] {
        if (!MainForm || !DataMod) return;
        boardMade.stop();
        input.setEnabled(true);
    });
    boardMade.start(10);
    QTimer answerLater;
    std::function<bool()> ready;
    auto answer = [&](const QString &line) {
        sayBoxes();
        sayLine(line);
        input.setEnabled(true);
    };
    answerLater.callOnTimeout([&] {
        if (!ready()) return;
        answerLater.stop();
        answer(refusedByDialog.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error ") + std::exchange(refusedByDialog, {}));
    });
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // The test is gone: so is the workstation.
            input.setEnabled(false);
            app.Terminate();
            return;
        }
        buffered.append(chunk, got);
        const qsizetype end = buffered.indexOf('\n');
        if (end < 0) return;
        const QStringList fields = QString::fromUtf8(buffered.left(end)).split(u'\t');
        buffered.remove(0, end + 1);
        // One command at a time: the next waits until this one is answered.
        input.setEnabled(false);
        std::function<bool()> later;
        QString result, error;
        try {
            result = commands.run(fields, later);
        } catch (const Failure &f) {
            error = f.why;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            answer(QStringLiteral("error ") + error);
        } else if (later) {
            ready = later;
            answerLater.start(10);
        } else {
            answer(result.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + result);
        }
    });

    const int status = RunStart(app, 0);
    sayBoxes();
    return status;
}
