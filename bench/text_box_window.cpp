// The least a window that shows Japanese text takes: the bare main window
// with one text box and one caption, in the desktop's font. Beside the bare
// window it shows what the toolkit's fonts and text box cost before any of
// the window's own work (bench/compare_start.sh).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(640, 480);
    auto* text = new QPlainTextEdit(&window);
    text->setGeometry(8, 8, 217, 89);
    auto* caption = new QLabel(QStringLiteral("文字サイズ"), &window);
    caption->move(8, 104);
    window.show();
    return app.exec();
}
