#include "app/rendertool.h"
#include "render/fontsetup.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Renders offscreen by itself: no display, no window system.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunRenderTool(QGuiApplication::arguments().mid(1), out, err);
}
