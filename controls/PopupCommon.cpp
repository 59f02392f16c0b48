/*
 * Helpers the popups share: cell measures from the popup font, a screen-clamped position under or
 * above the edit, and frames drawn as one-pixel filled strips. PlacePopup feeds the edit's live
 * screen geometry to PopupPosition and shows the popup.
 */
#include "controls/PopupCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zt::controls {

namespace {

const QColor kGray(0x80, 0x80, 0x80);
const QColor kWhite(0xff, 0xff, 0xff);

// A horizontal or vertical pen line from `from` to `to`, leaving out the end point as pen lines do.
void PenLine(QPainter &p, const QColor &colour, QPoint from, QPoint to) {
    // Equal ends draw nothing, since a line without its end point covers no pixel.
    if (from == to) return;
    QPoint last = to;
    if (from.x() == to.x()) {
        // The end is stepped one pixel back toward the start. For example, (0,9) to (0,0) fills x
        // 0, y 1 to 9.
        last.ry() += from.y() < to.y() ? -1 : 1;
    } else {
        last.rx() += from.x() < to.x() ? -1 : 1;
    }
    const QPoint topLeft(std::min(from.x(), last.x()), std::min(from.y(), last.y()));
    const QPoint bottomRight(std::max(from.x(), last.x()), std::max(from.y(), last.y()));
    p.fillRect(QRect(topLeft, bottomRight), colour);
}

}  // namespace

bool PointInRect(const Rect &r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

CellMetrics CellMetricsFor(int averageCharWidth, int textHeight) {
    // For an average width of 6 and a height of 13: 6 + 3.6 = 9.6 rounds to 10, plus 2 gives w 12;
    // 13 + 4.33 rounds to h 17.
    return {int(std::lround(averageCharWidth + 6 * averageCharWidth * 0.1)) + 2,
            int(std::lround(textHeight + textHeight / 3.0))};
}

CellMetrics CellMetricsFor(const QFont &font) {
    const QFontMetrics fm(font);
    return CellMetricsFor(fm.averageCharWidth(), fm.height());
}

QFont PopupFont() {
    // The small sans-serif face the popups were laid out for: 13 pixels from ascent to descent.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// For w 12 and a sample 14 pixels wide: (24 - 14) / 2 + 14 = 19, so the text ends 19 pixels into
// its cell.
int TextOffset(int cellWidth, int sampleWidth) { return (2 * cellWidth - sampleWidth) / 2 + sampleWidth; }

QString OffsetSample(const QString &amDesignator) {
    return amDesignator.size() >= 2 ? amDesignator.left(2) : QStringLiteral("00");
}

QPoint PopupPosition(QPoint p, int editHeight, QSize size, const QRect &screen) {
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    // For a screen from 0 to 1920, an edit at x 1850 and a popup 100 wide: 1951 passes 1920, so
    // left becomes 1820.
    int left = p.x() + 1 + size.width() > screenRight ? screenRight - size.width() : p.x();
    left = std::max(left, screen.x());
    int top = p.y();
    if (p.y() + 1 + size.height() > screenBottom) {
        // p is the edit's bottom, so subtracting both heights puts the popup's bottom on the
        // edit's top.
        top = p.y() - editHeight - size.height();
        // No room above either: flush with the screen's bottom, as far up as the screen allows.
        if (top < screen.y()) top = std::max(screen.y(), screenBottom - size.height());
    }
    top = std::max(top, screen.y());
    return {left, top};
}

void DrawSunkenFrame(QPainter &p, const Rect &r) {
    const QPoint bottomLeft(r.left, r.bottom - 1), topLeft(r.left, r.top), topRight(r.right - 1, r.top),
        bottomRight(r.right - 1, r.bottom - 1);
    PenLine(p, kGray, bottomLeft, topLeft);
    PenLine(p, kGray, topLeft, topRight);
    PenLine(p, kWhite, topRight, bottomRight);
    PenLine(p, kWhite, bottomRight, bottomLeft);
}

void DrawPopupFrame(QPainter &p, const QWidget &popup) {
    const QRect client = popup.rect();
    const int right = client.width(), bottom = client.height();
    PenLine(p, kWhite, {0, bottom - 1}, {0, 0});
    PenLine(p, kWhite, {0, 0}, {right - 1, 0});
    PenLine(p, kGray, {right - 1, 0}, {right - 1, bottom - 1});
    PenLine(p, kGray, {right - 1, bottom - 1}, {0, bottom - 1});
    // The fill starts inside the one-pixel frame and is two pixels smaller in each direction.
    p.fillRect(QRect(1, 1, right - 2, bottom - 2), popup.palette().color(QPalette::Button));
}

void PlacePopup(QWidget &popup, const QWidget &edit) {
    const QPoint bottomLeft = edit.mapToGlobal(QPoint(0, edit.height()));
    const QScreen *screen = QGuiApplication::screenAt(edit.mapToGlobal(edit.rect().center()));
    if (!screen) screen = edit.screen();
    // With no screen known, a 640 by 480 area is assumed.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    popup.move(PopupPosition(bottomLeft, edit.height(), popup.size(), area));
    // A window of its own: it takes input even while the edit's container is disabled.
    popup.setEnabled(true);
    popup.show();
    popup.raise();
}

}  // namespace zt::controls
