#pragma once
// The client's start-up steps.

#include <QString>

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
