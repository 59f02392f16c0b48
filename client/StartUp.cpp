#include "StartUp.h"

#include "datetime/FormatSettings.h"

void UpperCaseShortNames() {
    zt::datetime::FormatSettings &s = zt::datetime::formatSettings();
    for (QString &name : s.shortDayNames) name = name.toUpper();
    for (QString &name : s.shortMonthNames) name = name.toUpper();
}
