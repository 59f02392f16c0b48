/*
 * Goes through the program's top-level windows and finds the main window alone unless some other
 * visible window counts. Popups, tooltips and windows that bypass the window manager are passed
 * over.
 */
#include "board/MainWindowAlone.h"

#include <QApplication>
#include <QWidget>

bool MainWindowAlone(const QWidget *mainWindow) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w == mainWindow || !w->isVisible()) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip) continue;
        if (w->windowFlags() & Qt::BypassWindowManagerHint) continue;
        return false;
    }
    return true;
}
