/*
 * Keeps the field state in a TimeFields value and the layout in a TimePopupGeometry built from the
 * font's cell metrics. Keys and clicks step the fields through the TimeRules functions, and
 * ApplyTime writes the composed time into the owning TTimeEdit at once. Painting and hover draw
 * each field's text cell and its two arrows from the same geometry. Popup must follow SetTime,
 * because it rebuilds the fields from time_ and reads the 12- or 24-hour setting again on each
 * opening.
 */
#include "controls/TimePopup.h"

#include "controls/TimeEdit.h"
#include "datetime/FormatSettings.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace zt::controls {

using namespace zt::datetime;

namespace {

// Read on each call, so changed format settings show at the next opening or paint.
QString Am() { return formatSettings().timeAMString; }
QString Pm() { return formatSettings().timePMString; }

}  // namespace

TqdTimePopup::TqdTimePopup(TTimeEdit *owner) : TqdPopup(owner) { geometry_ = {Metrics().width, Metrics().height}; }

// The parent is the TTimeEdit passed to the constructor, which makes this cast hold.
TTimeEdit &TqdTimePopup::owner() const { return *static_cast<TTimeEdit *>(parentWidget()); }

void TqdTimePopup::Popup() {
    ClearHot();
    fields_ = OpenTimeFields(time_, !formatSettings().twelveHour, Am(), Pm());
    // Saved for Esc before any step changes the owner's time.
    originalTime_ = owner().Time();
    Open(geometry_.ClientSize(fields_.twentyFourHour));
}

void TqdTimePopup::ClearHot() { hot_.fill(false); }

Rect TqdTimePopup::arrowRect(int arrow) const {
    // Arrows are numbered two per field, even for the up half and odd for the down half. For
    // example, arrow 3 is the minute spin's lower half.
    const Rect spin = geometry_.SpinOf(arrow / 2);
    return arrow % 2 == 0 ? TimePopupGeometry::UpperHalf(spin) : TimePopupGeometry::LowerHalf(spin);
}

void TqdTimePopup::SelectField(int field, bool force) {
    // Changing the field repaints both the old and the new text cell. force repaints the current
    // cell even when it stays selected, as after a step changes its text.
    if (field != fields_.field) {
        update(geometry_.TextRectOf(geometry_.SpinOf(fields_.field)).toQRect());
        fields_.field = field;
        force = true;
    }
    if (force) update(geometry_.TextRectOf(geometry_.SpinOf(field)).toQRect());
}

void TqdTimePopup::StepHour(bool up) {
    zt::controls::StepHour(fields_, up);
    ApplyTime();
    // Writes first and then selects, so a click on the hour arrows also moves the selection to the
    // hour and repaints its new text.
    SelectField(kHourField, true);
}

void TqdTimePopup::StepMinute(bool up) {
    zt::controls::StepMinute(fields_, up);
    ApplyTime();
    SelectField(kMinuteField, true);
}

void TqdTimePopup::ToggleAmPm() {
    zt::controls::ToggleAmPm(fields_, Am(), Pm());
    ApplyTime();
    SelectField(kAmPmField, true);
}

void TqdTimePopup::ApplyTime() { owner().SetTime(ComposeTime(fields_, Am())); }

void TqdTimePopup::RestoreOpeningValue() { owner().SetTime(originalTime_); }

void TqdTimePopup::PlainKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        // Left and Right stop at the first and last field; they do not wrap.
        if (fields_.field > 0) SelectField(fields_.field - 1, true);
        break;
    case Qt::Key_Right:
        if (fields_.field < fields_.lastField) SelectField(fields_.field + 1, true);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (fields_.field == kAmPmField) {
            ToggleAmPm();
        } else if (fields_.field == kHourField) {
            StepHour(key == Qt::Key_Up);
        } else {
            StepMinute(key == Qt::Key_Up);
        }
        break;
    default:
        break;
    }
}

void TqdTimePopup::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    switch (geometry_.HitAt(fields_.twentyFourHour, pos.x(), pos.y())) {
    case TimeHit::HourText: SelectField(kHourField, false); break;
    case TimeHit::MinuteText: SelectField(kMinuteField, false); break;
    case TimeHit::AmPmText: SelectField(kAmPmField, false); break;
    case TimeHit::HourUp: StepHour(true); break;
    case TimeHit::HourDown: StepHour(false); break;
    case TimeHit::MinuteUp: StepMinute(true); break;
    case TimeHit::MinuteDown: StepMinute(false); break;
    case TimeHit::AmPmUp:
    case TimeHit::AmPmDown: ToggleAmPm(); break;
    case TimeHit::None: break;
    }
    // Outside the window this closes the popup.
    TqdPopup::mousePressEvent(event);
}

void TqdTimePopup::mouseMoveEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    // Only the shown fields' arrows are tested: four on a 24-hour clock, six otherwise. Each
    // changed flag repaints just its own arrow.
    for (int arrow = 0; arrow < 2 * fieldCount(); ++arrow) {
        const bool hit = PointInRect(arrowRect(arrow), pos.x(), pos.y());
        if (hit != hot_[arrow]) {
            hot_[arrow] = hit;
            update(arrowRect(arrow).toQRect());
        }
    }
    TqdPopup::mouseMoveEvent(event);
}

void TqdTimePopup::leaveEvent(QEvent *event) {
    ClearHot();
    for (int arrow = 0; arrow < 2 * fieldCount(); ++arrow) update(arrowRect(arrow).toQRect());
    TqdPopup::leaveEvent(event);
}

void TqdTimePopup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DrawPopupFrame(p, *this);
    const QString sample = OffsetSample(Am());
    QFont normal = font(), bold = font();
    bold.setBold(true);
    // Two offsets, because the selected field is bold and so its sample is wider. Each offset
    // keeps texts of its weight on one right edge.
    const int offset = TextOffset(geometry_.w, QFontMetrics(normal).horizontalAdvance(sample));
    const int boldOffset = TextOffset(geometry_.w, QFontMetrics(bold).horizontalAdvance(sample));
    for (int field = 0; field < fieldCount(); ++field) {
        DrawField(p, field, offset, boldOffset);
        DrawArrow(p, 2 * field);
        DrawArrow(p, 2 * field + 1);
    }
}

void TqdTimePopup::DrawField(QPainter &p, int field, int offset, int boldOffset) {
    const QPalette &pal = palette();
    const Rect r = geometry_.TextRectOf(geometry_.SpinOf(field));
    const bool selected = field == fields_.field;
    const QString text = field == kHourField ? HourText(fields_.hour)
                         : field == kMinuteField ? MinuteText(fields_.minute)
                                                 : fields_.amPm;
    p.fillRect(r.toQRect(), pal.color(QPalette::Button));
    QFont f = font();
    f.setBold(selected);
    p.setFont(f);
    p.setPen(pal.color(QPalette::ButtonText));
    // Right-aligned within the first offset pixels of the cell, so all fields end at the same
    // distance into their cells.
    const Rect textRect{r.left, r.top, r.left + (selected ? boldOffset : offset), r.bottom};
    p.drawText(textRect.toQRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (selected) DrawSunkenFrame(p, r);
}

void TqdTimePopup::DrawArrow(QPainter &p, int arrow) {
    const Rect s = geometry_.SpinOf(arrow / 2);
    const QColor colour = palette().color(hot_[arrow] ? QPalette::Highlight : QPalette::ButtonText);
    const int m = s.left + (s.right - s.left) / 2;
    QPolygon triangle;
    if (arrow % 2 == 0) {
        // The apex is one pixel inside the spin's top and the base seven pixels lower, inset four
        // pixels on each side. The down arrow mirrors this from the bottom.
        triangle << QPoint(m, s.top + 1) << QPoint(s.left + 4, s.top + 8) << QPoint(s.right - 4, s.top + 8);
    } else {
        triangle << QPoint(m, s.bottom - 1) << QPoint(s.left + 4, s.bottom - 8) << QPoint(s.right - 4, s.bottom - 8);
    }
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(triangle);
}

}  // namespace zt::controls
