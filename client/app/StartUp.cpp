#include "app/StartUp.h"

#include "app/FormProgress.h"
#include "board/MainForm.h"
#include "common/MessageBoxes.h"
#include "connection/DatabaseConnection.h"
#include "connection/FormConnParms.h"
#include "data/DataMod.h"
#include "datetime/FormatSettings.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "settings/AppSettings.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/SessionEnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <iostream>

void UpperCaseShortNames() {
    zt::datetime::FormatSettings &s = zt::datetime::formatSettings();
    for (QString &name : s.shortDayNames) name = name.toUpper();
    for (QString &name : s.shortMonthNames) name = name.toUpper();
}

bool StartsWithConnectionSettingsOnly(int parameterCount) { return parameterCount == 1; }

StartPath DecideStart(int parameterCount, bool connected, const QString &abortValue) {
    if (StartsWithConnectionSettingsOnly(parameterCount)) return StartPath::ConnectionSettingsOnly;
    if (connected) return StartPath::Board;
    // Only the exact text "No" asks: the settings dialog writes "Yes" to start without questions.
    return abortValue == QStringLiteral("No") ? StartPath::CannotConnect : StartPath::EndSilently;
}

std::function<void(QObject *owner)> RunStartConnectionSettings = RunConnectionSettings;

bool ConnectToServer() {
    auto database = std::make_unique<zt::db::TDatabase>();
    try {
        OpenClientDatabase(*database);
        zt::db::TDatabase *db = database.release();
        if (zt::ui::TApplication *app = zt::ui::Application()) {
            app->Own(db);
        }
        zt::db::TDatabase::SetDefault(db);
        return true;
    } catch (const MachineSettingsError &error) {
        // Not a server out of reach: the connection settings could not mend the file, nor the laptop switch
        // hide it.
        std::cerr << "zentary: " << error.what() << std::endl;
        ShowError(QString::fromStdString(error.what()));
        return false;
    } catch (const zt::db::DatabaseError &error) {
        if (error.kind() != zt::db::DatabaseError::Kind::Integrity) {
            std::cerr << "zentary: cannot connect to server: " << error.what() << std::endl;
        } else {
            // The server was reached, but the office's rows must be mended by hand first: the connection
            // settings cannot help.
            std::cerr << "zentary: " << error.what() << std::endl;
            ShowError(error.message());
            return false;
        }
    } catch (const std::exception &error) {
        // The box keeps its one text; whoever sets the office up finds the reason here.
        std::cerr << "zentary: cannot connect to server: " << error.what() << std::endl;
    }
    if (DecideStart(0, false, ReadAppString(QStringLiteral("System\\Abort"), QStringLiteral("No"))) ==
        StartPath::CannotConnect) {
        ShowError(QStringLiteral("Cannot connect to server!"));
        RunStartConnectionSettings(zt::ui::Application());
    }
    return false;
}

void ShowSplash(QObject *owner, int waitMs) {
    FormProgress = new TFormProgress(owner);
    FormProgress->show();
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        const QWindow *window = FormProgress->windowHandle();
        if ((window && window->isExposed()) || waited.elapsed() >= waitMs) loop.quit();
    });
    look.start(5);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    FormProgress->repaint();
}

void AdvanceSplash(int tablesOpened) {
    if (!FormProgress) return;
    FormProgress->ProgressBar->setValue(tablesOpened);
    FormProgress->ProgressBar->repaint();
}

int RunClient(int &argc, char **argv, int parameterCount) {
    zt::ui::TApplication app(argc, argv);
    // A logout, SIGTERM or SIGHUP closes the board as Exit does: the close query, then the settings.
    zt::ui::TSessionEnd sessionEnd(&app);
    sessionEnd.OnEnd = EndSession;
    return RunStart(app, parameterCount);
}

bool EndSession() {
    if (!MainForm || !DataMod || !DataMod->FReady) {
        // Start-up has not finished: there is nothing to ask or save yet.
        if (zt::ui::TApplication *app = zt::ui::Application()) app->Terminate();
        return true;
    }
    // An open dialog ends first, as its Cancel would; the board then closes once its loop has returned.
    if (QApplication::activeModalWidget()) {
        zt::ui::EndModalDialogs();
        QTimer::singleShot(0, [] { EndSession(); });
        return true;
    }
    MainForm->Close();
    // The close clears FReady; a close query that was refused leaves it set.
    return !DataMod->FReady;
}

int RunStart(zt::ui::TApplication &app, int parameterCount) {
    app.SetTitle(kProductName);
    if (StartsWithConnectionSettingsOnly(parameterCount)) {
        RunStartConnectionSettings(&app);
        return 0;
    }
    // A script, an autostart or a user unit sees from the status that the client never came up.
    if (!ConnectToServer()) return 1;
    try {
        UpperCaseShortNames();
        ShowSplash(&app);
        DataMod = new TDataMod(nullptr, &app, AdvanceSplash);
        app.Own(DataMod);
        app.SetTitle(kProductName);
        app.CreateForm<TMainForm>();
        FormProgress->Release();
        FormProgress = nullptr;
    } catch (const std::exception &error) {
        app.ShowException(error);
        return 1;
    }
    MainForm->show();
    const int status = app.Run();
    // A session manager or a user unit sees that the board did not end as the user asked.
    return MainForm && MainForm->FForcedClose ? kExitConnectionLost : status;
}
