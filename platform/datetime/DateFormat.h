#pragma once
// FormatDateTime with the platform's format codes:
//   c  ddddd t (time omitted at midnight)   d dd ddd dddd ddddd (short date) dddddd (long date)
//   m mm mmm mmmm (minutes after h/hh)   yy yyyy   h hh   n nn   s ss   z zzz   t (short time) tt (long time)
//   am/pm a/p ampm (12-hour clock for h)   / (date separator)   : (time separator)   "text" 'text'
// Letters are case-insensitive, as the platform's are; anything else is copied.
// Each thread keeps the last formats it read, by their text and the settings' nested formats; names,
// separators and AM/PM are taken from the settings at every call, so settings may change at any time.

#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"

#include <QString>
#include <initializer_list>

namespace zt::datetime {

QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &settings);
// The text with more text after it, built in one go (the board's last-change column adds who made it).
QString FormatDateTime(const QString &format, TDateTime value, std::initializer_list<QStringView> after);

}  // namespace zt::datetime
