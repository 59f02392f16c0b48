#pragma once
// Where the board window opens: at the first start, before any saved place and size; at every start,
// within reach on a screen of this display.

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;
namespace zt::ui {
class TDBGrid;
}

// The designed place and size, widened and heightened to needed (the grid's columns at their widths beside
// the record pane; the record pane's pages whole) as far as the screen's available area allows, and moved
// left and up to stay within it; never smaller than designed.
QRect FirstStartGeometry(const QRect &designed, QSize needed, const QRect &available);
// The same for a window at its designed geometry, with the size its layout needs for the grid to show
// every column and for the notebook's pages to show whole, on the window's screen.
QRect FirstStartGeometry(QWidget *window, zt::ui::TDBGrid *grid);

// A frame (the window with the window manager's border) brought into the available area of the screen it
// overlaps most, or of the first screen when it overlaps none: cut to the area's size where it is larger,
// then moved in.
QRect FitIntoScreens(const QRect &frame, const QList<QRect> &availableAreas);

// The available areas of the display's screens, the primary screen first.
QList<QRect> AvailableScreenAreas();

// Sets the window's bounds (without its frame) brought onto a screen. The window manager's frame is known
// only once the window is on the screen: then the bounds are brought in again with the frame.
void PlaceOnScreen(QWidget *window, const QRect &bounds);
