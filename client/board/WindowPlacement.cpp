#include "board/WindowPlacement.h"

#include "ui/DataControls.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect FirstStartGeometry(const QRect &designed, int neededWidth, const QRect &available) {
    QRect placed = designed;
    placed.setWidth(std::max(designed.width(), std::min(neededWidth, available.width())));
    if (placed.right() > available.right()) placed.moveRight(available.right());
    if (placed.left() < available.left()) placed.moveLeft(available.left());
    return placed;
}

QRect FirstStartGeometry(QWidget *window, zt::ui::TDBGrid *grid) {
    // The layout's own minimum counts the grid at its smallest; the columns' width takes that place.
    const int layoutMinimum = window->layout()->totalMinimumSize().width();
    const int needed = layoutMinimum - grid->minimumSizeHint().width() + grid->ColumnsWidth();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return FirstStartGeometry(window->geometry(), needed, screen ? screen->availableGeometry() : window->geometry());
}
