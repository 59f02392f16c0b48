#include "board/WindowPlacement.h"

#include "ui/DataControls.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

QRect fitInto(const QRect &frame, const QRect &area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (fitted.right() > area.right()) fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left()) fitted.moveLeft(area.left());
    if (fitted.top() < area.top()) fitted.moveTop(area.top());
    return fitted;
}

// At its layout's preferred height every part of the window has its preferred size: the notebook as tall as
// its tallest page, which then shows whole without scrolling.
int heightForWholePages(QWidget *window) { return window->layout()->totalSizeHint().height(); }

// Brings the window in again once its frame is known, the first time it is on the screen: the window
// manager frames a window before it maps it, so its frame is there when the window is first exposed.
class FrameFitter : public QObject {
public:
    explicit FrameFitter(QWidget *window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // The native window exists from the first showing on.
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        } else if (window_ && watched == window_->windowHandle() && event->type() == QEvent::Expose &&
                   window_->windowHandle()->isExposed()) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        deleteLater();
        window_->windowHandle()->removeEventFilter(this);
        const QMargins frame = window_->windowHandle()->frameMargins();
        if (frame.isNull()) return;  // no window manager: the bounds stand as they were brought in
        const QRect framed = window_->frameGeometry();
        const QRect fitted = FitIntoScreens(framed, AvailableScreenAreas());
        if (fitted != framed) window_->setGeometry(fitted.marginsRemoved(frame));
    }

    QPointer<QWidget> window_;
};

}  // namespace

QRect FirstStartGeometry(const QRect &designed, QSize needed, const QRect &available) {
    // Never below the design: where the design is larger than the area, the area grows to it from its top
    // left, so that fitting keeps the size and only moves the window to that corner.
    const QSize size = designed.size().expandedTo(needed.boundedTo(available.size()));
    const QRect area(available.topLeft(), available.size().expandedTo(size));
    return fitInto(QRect(designed.topLeft(), size), area);
}

QRect FirstStartGeometry(QWidget *window, zt::ui::TDBGrid *grid) {
    // The layout's own minimum counts the grid at its smallest; the columns' width takes that place.
    const int layoutMinimum = window->layout()->totalMinimumSize().width();
    const int width = layoutMinimum - grid->minimumSizeHint().width() + grid->ColumnsWidth();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return FirstStartGeometry(window->geometry(), QSize(width, heightForWholePages(window)),
                              screen ? screen->availableGeometry() : window->geometry());
}

QRect FitIntoScreens(const QRect &frame, const QList<QRect> &availableAreas) {
    if (availableAreas.isEmpty()) return frame;
    const QRect *best = &availableAreas.front();
    qint64 bestShare = 0;
    for (const QRect &area : availableAreas) {
        const QRect common = area.intersected(frame);
        const qint64 share = qint64(common.width()) * common.height();
        if (share > bestShare) {
            best = &area;
            bestShare = share;
        }
    }
    return fitInto(frame, *best);
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    return areas;
}

void PlaceOnScreen(QWidget *window, const QRect &bounds) {
    window->setGeometry(FitIntoScreens(bounds, AvailableScreenAreas()));
    new FrameFitter(window);
}
