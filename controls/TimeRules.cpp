/*
 * Plain functions over TimeFields and the popup layout. OpenTimeFields splits a time into clock
 * fields, the step functions change one field with wrap-around, and ComposeTime turns the fields
 * back into a time of day. TimePopupGeometry places text cells and spins from the cell width and
 * height.
 */
#include "controls/TimeRules.h"

namespace zt::controls {

using namespace zt::datetime;

TimeFields OpenTimeFields(TDateTime time, bool twentyFourHour, const QString &am, const QString &pm) {
    const TimeParts t = DecodeTime(time);
    TimeFields f;
    f.twentyFourHour = twentyFourHour;
    f.hour = t.hour;
    f.minute = t.minute;
    if (twentyFourHour) {
        f.minHour = 0;
        f.maxHour = 23;
        f.lastField = kMinuteField;
    } else {
        f.minHour = 1;
        f.maxHour = 12;
        f.lastField = kAmPmField;
        // On a 12-hour clock, hour 0 becomes 12 AM, 12 stays 12 PM, and 13 to 23 become 1 to 11
        // PM.
        if (f.hour < 12) {
            if (f.hour == 0) f.hour = 12;
            f.amPm = DesignatorText(am);
        } else {
            if (f.hour > 12) f.hour -= 12;
            f.amPm = DesignatorText(pm);
        }
    }
    f.field = kHourField;
    return f;
}

void StepHour(TimeFields &f, bool up) {
    if (up) {
        f.hour = f.hour == f.maxHour ? f.minHour : f.hour + 1;
    } else {
        f.hour = f.hour == f.minHour ? f.maxHour : f.hour - 1;
    }
}

void StepMinute(TimeFields &f, bool up) {
    // Moves by five from any start and wraps: 57 up gives 2, and 3 down gives 58.
    f.minute += up ? 5 : -5;
    if (f.minute >= 60) f.minute -= 60;
    if (f.minute < 0) f.minute += 60;
}

void ToggleAmPm(TimeFields &f, const QString &am, const QString &pm) {
    f.amPm = f.amPm == DesignatorText(am) ? DesignatorText(pm) : DesignatorText(am);
}

TDateTime ComposeTime(const TimeFields &f, const QString &am) {
    int hour = 0;
    bool afternoon = false;
    if (f.twentyFourHour) {
        afternoon = f.hour >= 12;
        hour = afternoon ? f.hour - 12 : f.hour;
    } else {
        // 12 on a 12-hour clock encodes as hour 0. For example, 3 PM, and 15 on a 24-hour clock,
        // both become 3:00 plus 0.5.
        hour = f.hour == 12 ? 0 : f.hour;
        afternoon = f.amPm != DesignatorText(am);
    }
    return EncodeTime(hour, f.minute) + (afternoon ? 0.5 : 0.0);
}

QString HourText(int hour) { return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char(' ')); }
QString MinuteText(int minute) { return QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')); }

Rect TimePopupGeometry::SpinOf(int field) const {
    return field == kHourField ? HourSpin() : field == kMinuteField ? MinuteSpin() : AmPmSpin();
}

Rect TimePopupGeometry::TextRectOf(const Rect &s) const {
    // A cell 2w wide ending at the spin's left edge, centred in the 27-pixel client height; with h
    // 17, top is 5.
    const int top = (27 - h) / 2;
    return {s.left - 2 * w, top, s.left, top + h};
}

QSize TimePopupGeometry::ClientSize(bool twentyFourHour) const {
    // With w 12 this gives 85 by 27 on a 24-hour clock and 125 by 27 otherwise.
    return twentyFourHour ? QSize(4 * w + 37, 27) : QSize(6 * w + 53, 27);
}

TimeHit TimePopupGeometry::HitAt(bool twentyFourHour, int x, int y) const {
    const bool twelve = !twentyFourHour;
    // Text cells are tested first, so the column a text cell shares with its spin counts as text.
    if (PointInRect(TextRectOf(HourSpin()), x, y)) return TimeHit::HourText;
    if (PointInRect(TextRectOf(MinuteSpin()), x, y)) return TimeHit::MinuteText;
    if (twelve && PointInRect(TextRectOf(AmPmSpin()), x, y)) return TimeHit::AmPmText;
    if (PointInRect(HourSpin(), x, y)) {
        return PointInRect(UpperHalf(HourSpin()), x, y) ? TimeHit::HourUp : TimeHit::HourDown;
    }
    if (PointInRect(MinuteSpin(), x, y)) {
        return PointInRect(UpperHalf(MinuteSpin()), x, y) ? TimeHit::MinuteUp : TimeHit::MinuteDown;
    }
    if (twelve && PointInRect(AmPmSpin(), x, y)) {
        return PointInRect(UpperHalf(AmPmSpin()), x, y) ? TimeHit::AmPmUp : TimeHit::AmPmDown;
    }
    return TimeHit::None;
}

}  // namespace zt::controls
