#include "StartUp.h"

#include "datetime/FormatSettings.h"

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
