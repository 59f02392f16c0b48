#pragma once
// The client's start-up steps.

#include <QString>
#include <functional>

class QObject;
namespace zt::ui {
class TApplication;
}

// Upper-cases the seven short day and twelve short month names of the date format settings.
void UpperCaseShortNames();

// How a start goes, from the parameter count, the connection result and the System\Abort setting.
enum class StartPath {
    ConnectionSettingsOnly,  // exactly one parameter: no connection is tried
    Board,                   // connected: the board opens
    CannotConnect,           // the error box, then the connection settings dialog, then the end
    EndSilently,             // not connected and the settings ask for no questions
};
// The connection result is not looked at for a start with one parameter.
StartPath DecideStart(int parameterCount, bool connected, const QString &abortValue);
bool StartsWithConnectionSettingsOnly(int parameterCount);

// Runs the connection settings dialog for a start that ends after it.
extern std::function<void(QObject *owner)> RunStartConnectionSettings;

// Reaches the configured database server and makes it the tables' default database. On failure the
// reason goes to standard error and, unless System\Abort says otherwise, the user sees
// "Cannot connect to server!" and then the connection settings.
bool ConnectToServer();

// Makes FormProgress and shows it painted: under a window manager the window is mapped only once the
// manager has placed it, and what is painted before it is exposed never reaches the screen. Waits for
// that while the message loop runs with the user's input held back, however long a busy manager takes;
// waitMs only ends the wait for a manager that never shows the window.
void ShowSplash(QObject *owner, int waitMs = 20000);
// The splash bar after this many of the data module's tables have opened.
void AdvanceSplash(int tablesOpened);

// The program block: parameterCount is counted before the toolkit takes its own options out.
int RunClient(int &argc, char **argv, int parameterCount);
// The exit status after the board closed on a lost server connection.
inline constexpr int kExitConnectionLost = 2;
// The program block's steps after the application object exists. The result is the exit status: 1 when
// start-up failed (the server not reached, the data module or the main window not made),
// kExitConnectionLost, else 0 or the message loop's.
int RunStart(zt::ui::TApplication &app, int parameterCount);
// The end of the desktop session, SIGTERM or SIGHUP: the board closes as Exit closes it. False when the user
// kept it open.
bool EndSession();
