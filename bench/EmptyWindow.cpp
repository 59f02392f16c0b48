// The yardstick of client_resources_bench: a Qt Widgets program that shows one empty window and
// nothing else.
#include "BenchUsage.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    if (AnswersHelp(argc, argv,
                    "empty_qt_window\n"
                    "  one empty Qt Widgets window, the baseline that client_resources_bench measures against"))
        return 0;
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    return app.exec();
}
