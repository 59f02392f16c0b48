#pragma once
// FormatDateTime with the platform's format codes:
//   c  ddddd t (time omitted at midnight)   d dd ddd dddd ddddd (short date) dddddd (long date)
//   m mm mmm mmmm (minutes after h/hh)   yy yyyy   h hh   n nn   s ss   z zzz   t (short time) tt (long time)
//   am/pm a/p ampm (12-hour clock for h)   / (date separator)   : (time separator)   "text" 'text'
// Letters are case-insensitive, as the platform's are; anything else is copied.

#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"

#include <QString>

namespace zt::datetime {

QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const FormatSettings &settings);
// The same text appended to `out`, for texts that carry more than the date.
void AppendDateTime(QString &out, const QString &format, TDateTime value);
void AppendDateTime(QString &out, const QString &format, TDateTime value, const FormatSettings &settings);

}  // namespace zt::datetime
