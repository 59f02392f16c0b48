// The yardstick of client_resources_bench: a Qt Widgets program that shows one empty window and
// nothing else.
#include "BenchUsage.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    const char *const usage =
        "empty_qt_window\n"
        "  one empty Qt Widgets window, the baseline that client_resources_bench measures against";
    if (AnswersHelp(argc, argv, usage)) return 0;
    if (argc > 1) return UsageError(usage, "empty_qt_window: no arguments");
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    return app.exec();
}
