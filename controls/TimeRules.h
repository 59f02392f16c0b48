#pragma once
// The time popup's rules over plain values: the fields shown for a time, stepping them, composing the
// time back, and the layout with its hit test.

#include "controls/PopupCommon.h"
#include "datetime/DateTime.h"

#include <QSize>
#include <QString>

namespace zt::controls {

using zt::datetime::TDateTime;

enum TimeField { kHourField = 0, kMinuteField = 1, kAmPmField = 2 };

// The fields of the popup. The AM/PM text is the first two characters of a designator.
struct TimeFields {
    bool twentyFourHour = false;
    int hour = 0;    // 1..12 or 0..23
    int minute = 0;  // 0..59
    int minHour = 1, maxHour = 12;
    int lastField = kAmPmField;
    QString amPm;
    int field = kHourField;  // the selected one
};

// The first two characters of a designator, the form the AM/PM field shows and compares.
inline QString DesignatorText(const QString &designator) { return designator.left(2); }

// The fields for a time of day (date, seconds and milliseconds dropped), the hour selected.
TimeFields OpenTimeFields(TDateTime time, bool twentyFourHour, const QString &am, const QString &pm);
// Up wraps from the highest hour to the lowest and down the other way; AM/PM never changes with the hour.
void StepHour(TimeFields &f, bool up);
// Five minutes up or down, wrapping within the hour without carrying into it.
void StepMinute(TimeFields &f, bool up);
void ToggleAmPm(TimeFields &f, const QString &am, const QString &pm);
// The time of day the fields show, date part 0. A field that does not read as AM counts as PM.
TDateTime ComposeTime(const TimeFields &f, const QString &am);

QString HourText(int hour);      // a leading blank below 10
QString MinuteText(int minute);  // a leading "0" below 10

enum class TimeHit { None, HourText, MinuteText, AmPmText, HourUp, HourDown, MinuteUp, MinuteDown, AmPmUp, AmPmDown };

// The popup's layout for cell width w and height h.
struct TimePopupGeometry {
    int w = 0, h = 0;

    Rect HourSpin() const { return {2 * w + 4, 3, 2 * w + 20, 23}; }
    Rect MinuteSpin() const { return HourSpin().moved(16 + 2 * w, 0); }
    Rect AmPmSpin() const { return MinuteSpin().moved(16 + 2 * w, 0); }
    Rect SpinOf(int field) const;
    static Rect UpperHalf(const Rect &s) { return {s.left, s.top, s.left + 16, s.top + 10}; }
    static Rect LowerHalf(const Rect &s) { return {s.left, s.top + 10, s.left + 16, s.top + 20}; }
    Rect TextRectOf(const Rect &spin) const;
    QSize ClientSize(bool twentyFourHour) const;
    // The first of text cells, then spin boxes, that holds the point; the AM/PM ones only on a 12-hour clock.
    TimeHit HitAt(bool twentyFourHour, int x, int y) const;
};

}  // namespace zt::controls
