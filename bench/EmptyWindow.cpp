// The yardstick of client_resources_bench: a Qt Widgets program that shows one empty window and
// nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    return app.exec();
}
