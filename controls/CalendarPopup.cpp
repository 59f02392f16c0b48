/*
 * Runs the date edit's drop-down calendar. Popup copies the date into year_, month_ and day_,
 * builds the 42 cells and opens the window. Keys and clicks then go through ChangeMonth and
 * ChangeDay: each asks CalendarRules for a target, writes it into the owner at once and repaints
 * only the rectangles that changed. monthView_ decides both how input is read and what paintEvent
 * draws, and the three hot flags mark the header part under the mouse.
 */
#include "controls/CalendarPopup.h"

#include "controls/DateEdit.h"
#include "datetime/DateFormat.h"
#include "datetime/FormatSettings.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace zt::controls {

using namespace zt::datetime;

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kWhite(0xff, 0xff, 0xff);

}  // namespace

TqdCalendarPopup::TqdCalendarPopup(TDateEdit *owner) : TqdPopup(owner) {
    for (int k = 0; k < 7; ++k) dayLetters_[k] = formatSettings().shortDayNames[k].left(1);
    geometry_ = {Metrics().width, Metrics().height};
}

TDateEdit &TqdCalendarPopup::owner() const { return *static_cast<TDateEdit *>(parentWidget()); }

QColor TqdCalendarPopup::ColourOf(CellColour colour) const {
    switch (colour) {
    case CellColour::MonthDay: return palette().color(QPalette::ButtonText);
    // White, as on the classic grey face, would vanish on today's light button faces.
    case CellColour::OtherMonth: return kGray;
    case CellColour::Blocked: return kMaroon;
    case CellColour::Today: return kNavy;
    }
    return palette().color(QPalette::ButtonText);
}

// Must follow every change of year_ or month_, since painting and clicks read cells_.
void TqdCalendarPopup::BuildCells() { cells_ = zt::controls::BuildCells(year_, month_, Today(), workDaysMask_, holidays_); }

// Formatted from date_, not from year_ and month_, so date_ must already hold the new month; cut
// to 20 characters.
void TqdCalendarPopup::SetCaption() { caption_ = FormatDateTime(QStringLiteral("mmm yyyy"), date_).left(20); }

void TqdCalendarPopup::Popup() {
    ClearHotFlags();
    monthView_ = false;
    const DateParts parts = DecodeDate(date_);
    year_ = parts.year;
    month_ = parts.month;
    day_ = parts.day;
    // E.g. the 10th of a month whose 1st is a Tuesday (3) lands in cell 3 + 10 - 1 = 12.
    selected_ = CellOfDay(year_, month_, day_);
    SetCaption();
    BuildCells();
    orgDate_ = owner().Date();
    Open(geometry_.ClientSize());
}

void TqdCalendarPopup::ChangeMonth(int delta, bool redraw) {
    // E.g. from 31 January with delta 1 the target is February, the day clamped to 28 or 29 and
    // then moved to a free day.
    const std::optional<CalendarDay> target = MonthMoveTarget({year_, month_, day_}, delta, workDaysMask_, holidays_);
    // No day of that month can be chosen: the date stays where it was.
    if (!target) return;
    const int oldMonth = month_;
    year_ = target->year;
    month_ = target->month;
    day_ = target->day;
    BuildCells();
    selected_ = CellOfDay(year_, month_, day_);
    date_ = EncodeDate(year_, month_, day_);
    SetCaption();
    owner().SetDate(date_);
    // In the month view the day grid is hidden, so only the caption and the two month cells whose
    // bold text and frame move are repainted.
    if (monthView_) {
        Repaint(geometry_.Caption());
        if (month_ != oldMonth) {
            Repaint(geometry_.MonthCell(oldMonth));
            Repaint(geometry_.MonthCell(month_));
        }
    } else if (redraw) {
        Repaint(geometry_.Caption());
        Repaint(geometry_.Grid());
    }
}

void TqdCalendarPopup::ChangeDay(int delta, bool redraw) {
    // Delta 0 still yields a target: the same day, or the nearest free day before it when that day
    // is blocked.
    const std::optional<TDateTime> target = DayMoveTarget(date_, delta, workDaysMask_, holidays_);
    // Every weekday blocked: the date stays where it was.
    if (!target) return;
    const DateParts before = DecodeDate(date_);
    date_ = *target;
    owner().SetDate(date_);
    // Without redraw only date_ and the owner change; the shown fields are decoded from date_
    // again at the next Popup.
    if (!redraw) return;
    // Read before selected_ is recomputed, so the old cell can be repainted without its frame.
    const int old = selected_;
    const DateParts now = DecodeDate(date_);
    year_ = now.year;
    month_ = now.month;
    day_ = now.day;
    selected_ = CellOfDay(year_, month_, day_);
    // Right from the 10th repaints just the cells of the 10th and 11th; Down from the 28th crosses
    // the month and needs a new caption and grid.
    if (now.year == before.year && now.month == before.month) {
        Repaint(geometry_.DayCell(old));
        Repaint(geometry_.DayCell(selected_));
    } else {
        SetCaption();
        BuildCells();
        Repaint(geometry_.Caption());
        Repaint(geometry_.Grid());
    }
}

void TqdCalendarPopup::ShowDayView() {
    monthView_ = false;
    Repaint(geometry_.DayArea());
}

void TqdCalendarPopup::ShowMonthView() {
    monthView_ = true;
    Repaint(geometry_.DayArea());
    // The separator lies above the day area.
    update(QRect(4, 2 * geometry_.h - 6, 14 * geometry_.w, 2));
}

void TqdCalendarPopup::ClearHotFlags() { captionHot_ = prevHot_ = nextHot_ = false; }

void TqdCalendarPopup::RestoreOpeningValue() { owner().SetDate(orgDate_); }

void TqdCalendarPopup::PlainKey(int key) {
    // Day view: Left and Right step a day, Up and Down a week (one grid row). Month view: one
    // month or three (one row of the three-column grid). Page keys move a month, or a year in the
    // month view.
    const bool months = monthView_;
    switch (key) {
    case Qt::Key_Left: months ? ChangeMonth(-1, true) : ChangeDay(-1, true); break;
    case Qt::Key_Right: months ? ChangeMonth(1, true) : ChangeDay(1, true); break;
    case Qt::Key_Up: months ? ChangeMonth(-3, true) : ChangeDay(-7, true); break;
    case Qt::Key_Down: months ? ChangeMonth(3, true) : ChangeDay(7, true); break;
    case Qt::Key_PageUp: ChangeMonth(months ? -12 : -1, true); break;
    case Qt::Key_PageDown: ChangeMonth(months ? 12 : 1, true); break;
    default: break;
    }
}

void TqdCalendarPopup::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    // The tests are not chained with else: a press in the caption only toggles the view, and one
    // on an arrow moves a month, or a year in the month view.
    if (PointInRect(geometry_.Caption(), x, y)) {
        monthView_ ? ShowDayView() : ShowMonthView();
    }
    if (PointInRect(geometry_.PrevArrow(), x, y)) ChangeMonth(monthView_ ? -12 : -1, true);
    if (PointInRect(geometry_.NextArrow(), x, y)) ChangeMonth(monthView_ ? 12 : 1, true);
    if (PointInRect(geometry_.Grid(), x, y)) {
        if (monthView_) {
            const int m = geometry_.MonthCellAt(x, y);
            if (m >= 1) {
                // Cleared first so that ChangeMonth, with redraw false, repaints nothing and
                // ShowDayView repaints the whole day area. If the chosen month has no free day,
                // the old month comes back in the day view.
                monthView_ = false;
                if (m != month_) ChangeMonth(m - month_, false);
                Repaint(geometry_.Caption());
                ShowDayView();
            }
        } else {
            // A cell of the neighbouring month is reached by its distance from the selection, e.g.
            // cell 3 with cell 17 selected moves 14 days back.
            const int i = geometry_.DayCellAt(x, y);
            if (i >= 1 && cells_[i - 1].colour != CellColour::Blocked) {
                ChangeDay(i - selected_, false);
                hide();
            }
        }
    }
    // Outside the window this closes the popup.
    TqdPopup::mousePressEvent(event);
}

void TqdCalendarPopup::mouseMoveEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const struct {
        Rect rect;
        bool *flag;
    } items[] = {{geometry_.Caption(), &captionHot_}, {geometry_.PrevArrow(), &prevHot_}, {geometry_.NextArrow(), &nextHot_}};
    for (const auto &item : items) {
        const bool hit = PointInRect(item.rect, pos.x(), pos.y());
        if (hit != *item.flag) {
            *item.flag = hit;
            Repaint(item.rect);
        }
    }
    TqdPopup::mouseMoveEvent(event);
}

void TqdCalendarPopup::leaveEvent(QEvent *event) {
    ClearHotFlags();
    Repaint(geometry_.PrevArrow());
    Repaint(geometry_.NextArrow());
    Repaint(geometry_.Caption());
    TqdPopup::leaveEvent(event);
}

void TqdCalendarPopup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DrawPopupFrame(p, *this);
    DrawCaption(p);
    DrawArrows(p);
    if (monthView_) {
        DrawEtchedLine(p, 2 * geometry_.h - 6);
        DrawMonthNames(p);
    } else {
        // The number column's right edge comes from TextOffset of the cell width and a sample's
        // width, measured in both the normal font and the bold font of the selected day.
        const QString sample = OffsetSample(formatSettings().timeAMString);
        QFont bold = font();
        bold.setBold(true);
        const int normalOffset = TextOffset(geometry_.w, QFontMetrics(font()).horizontalAdvance(sample));
        const int boldOffset = TextOffset(geometry_.w, QFontMetrics(bold).horizontalAdvance(sample));
        DrawDayLetters(p, normalOffset);
        DrawDayCells(p, normalOffset, boldOffset);
    }
}

void TqdCalendarPopup::DrawCaption(QPainter &p) {
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(captionHot_ ? QPalette::Highlight : QPalette::ButtonText));
    p.drawText(geometry_.Caption().toQRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TqdCalendarPopup::DrawArrows(QPainter &p) {
    const auto colour = [this](bool hot) { return palette().color(hot ? QPalette::Highlight : QPalette::ButtonText); };
    const Rect prev = geometry_.PrevArrow(), next = geometry_.NextArrow();
    p.setPen(colour(prevHot_));
    p.setBrush(colour(prevHot_));
    // For PrevArrow {4, 4, 20, 20} the left-pointing triangle has corners (15, 7), (15, 16) and
    // (8, 11).
    p.drawPolygon(QPolygon({QPoint(prev.right - 5, prev.top + 3), QPoint(prev.right - 5, prev.bottom - 4),
                            QPoint(prev.left + 4, prev.top + 7)}));
    p.setPen(colour(nextHot_));
    p.setBrush(colour(nextHot_));
    p.drawPolygon(QPolygon({QPoint(next.left + 4, next.top + 3), QPoint(next.left + 4, next.bottom - 4),
                            QPoint(next.right - 4, next.top + 7)}));
}

void TqdCalendarPopup::DrawDayLetters(QPainter &p, int normalOffset) {
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    for (int k = 0; k < 7; ++k) {
        const Rect r = geometry_.DayLetter(k);
        // The box ends at normalOffset and is right-aligned, so each letter lines up with the day
        // numbers below.
        p.drawText(Rect{r.left, r.top, r.left + normalOffset, r.bottom}.toQRect(),
                   Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, dayLetters_[k]);
    }
    DrawEtchedLine(p, 2 * geometry_.h + 1);
}

void TqdCalendarPopup::DrawDayCells(QPainter &p, int normalOffset, int boldOffset) {
    QFont bold = font();
    bold.setBold(true);
    for (int i = 1; i <= kDayCells; ++i) {
        const bool selected = i == selected_;
        const Rect r = geometry_.DayCell(i);
        p.setFont(selected ? bold : font());
        p.setPen(ColourOf(cells_[i - 1].colour));
        p.drawText(Rect{r.left, r.top, r.left + (selected ? boldOffset : normalOffset), r.bottom}.toQRect(),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(cells_[i - 1].number));
    }
    // Drawn last so no text covers it; it frames the selected cell even when that day is blocked.
    DrawSunkenFrame(p, geometry_.DayCell(selected_));
}

void TqdCalendarPopup::DrawMonthNames(QPainter &p) {
    QFont bold = font();
    bold.setBold(true);
    p.setPen(palette().color(QPalette::ButtonText));
    for (int m = 1; m <= 12; ++m) {
        p.setFont(m == month_ ? bold : font());
        p.drawText(geometry_.MonthCell(m).toQRect(), Qt::AlignCenter | Qt::TextSingleLine,
                   formatSettings().shortMonthNames[m - 1]);
    }
    DrawSunkenFrame(p, geometry_.MonthCell(month_));
}

void TqdCalendarPopup::DrawEtchedLine(QPainter &p, int y) {
    const int left = 4, right = 14 * geometry_.w + 4;
    p.fillRect(QRect(left, y, right - left, 1), kGray);
    p.fillRect(QRect(left, y + 1, right - left, 1), kWhite);
}

}  // namespace zt::controls
