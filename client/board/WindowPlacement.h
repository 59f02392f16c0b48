#pragma once
// Where the board window opens at the first start, before any saved place and size.

#include <QRect>

class QWidget;
namespace zt::ui {
class TDBGrid;
}

// The designed place and size, widened to neededWidth (the grid's columns at their widths beside the record
// pane) as far as the screen's available area allows, and moved left to stay within it; never smaller than
// designed.
QRect FirstStartGeometry(const QRect &designed, int neededWidth, const QRect &available);
// The same for a window at its designed geometry, with the width its layout needs for the grid to show
// every column, on the window's screen.
QRect FirstStartGeometry(QWidget *window, zt::ui::TDBGrid *grid);
