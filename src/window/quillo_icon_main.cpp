// Writes the program's icon at one size as a PNG file, for the desktop's
// icon theme: quillo-icon SIZE FILE. Run at build time, offscreen.
#include "window/toolbaricons.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillo-icon SIZE FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int toolkitArgc = 1;
    QGuiApplication app(toolkitArgc, argv);
    const int size = QByteArray(argv[1]).toInt();
    if (size < 1 || size > 1024 || !WindowIconImage(size).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "quillo-icon: cannot write the icon at size %s\n", argv[1]);
        return 1;
    }
    return 0;
}
