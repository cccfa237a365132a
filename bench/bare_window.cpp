// The yardstick for the window's start: a bare Qt Widgets program that shows
// an empty main window, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}
