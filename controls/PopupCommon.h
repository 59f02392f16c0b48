#pragma once
// What the time and the calendar popups share: a rectangle whose hit test counts the right and bottom
// edges as inside, the cell measures taken from the popup font, the two frames, and the placing of a
// popup under its edit.

#include "ui/Events.h"

#include <QFont>
#include <Qt>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

namespace zt::controls {

// The handler type of the edits' events: one handler, which a form may replace. The edits fire it
// through the platform's guard, so that an exception in it reaches the application's handler.
using NotifyEvent = zt::ui::TNotifyEvent;

// Left, top, right, bottom. Painting treats right and bottom as the first pixels outside, as the frame
// routines do; the hit test counts them as inside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    // The pixels that painting covers.
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    Rect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const Rect &, const Rect &) = default;
};

bool PointInRect(const Rect &r, int x, int y);

// The Shift, Ctrl, Alt and Meta keys held, without the keypad flag that arrow keys may carry.
inline Qt::KeyboardModifiers ShiftState(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Unit width w and height h of the popups' cells, from the popup font's average character width and
// height: w = 1.6 x the width, to the nearest integer, plus 2; h = 4/3 x the height, to the nearest integer.
struct CellMetrics {
    int width = 0, height = 0;
};
CellMetrics CellMetricsFor(int averageCharWidth, int textHeight);
CellMetrics CellMetricsFor(const QFont &font);

// The font both popups paint with.
QFont PopupFont();

// Distance from a cell's left edge to the right edge of its text, so that a text as wide as the sample
// stands centred in a cell 2w wide and all texts share one right edge.
int TextOffset(int cellWidth, int sampleWidth);
// The two characters measured for that offset: the AM designator's first two, or "00" when it is shorter.
QString OffsetSample(const QString &amDesignator);

// Where a popup of the given size opens for an edit whose bottom-left corner is at editBottomLeft (screen
// coordinates): under the edit, or above it when it would pass the screen's bottom, and moved left to end
// at the screen's right edge; never beyond the left or top edge of the screen that holds the edit.
QPoint PopupPosition(QPoint editBottomLeft, int editHeight, QSize popupSize, const QRect &screen);

// A 1-pixel sunken frame along the inside of r: gray left column and top row, white right column and
// bottom row.
void DrawSunkenFrame(QPainter &painter, const Rect &r);
// The popup's raised frame around its whole client area, the inside filled with the button face colour.
void DrawPopupFrame(QPainter &painter, const QWidget &popup);

// Places the popup under (or above) the edit, on the edit's screen, and shows it in front, taking input.
void PlacePopup(QWidget &popup, const QWidget &edit);

}  // namespace zt::controls
