// Saves the image on the X clipboard as a PNG: clipboardimage FILE.
// Exit status 1 when the clipboard holds no image. For tests.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboardimage FILE\n");
        return 2;
    }
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return 1;
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
