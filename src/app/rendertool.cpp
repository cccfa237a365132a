#include "app/rendertool.h"

#include "app/renderoptions.h"
#include "render/composer.h"
#include "render/fontsetup.h"

#include "export/exportfile.h"

#include <QFileInfo>

namespace
{
// The export type that a file's extension asks for, or 0.
int TypeOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png")
        return ExportPng;
    if (suffix == u"jpg" || suffix == u"jpeg")
        return ExportJpeg;
    if (suffix == u"bmp")
        return ExportBmp;
    return 0;
}
} // namespace

int RunRenderTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParsedArguments parsed =
        ParseRenderArguments(arguments, ResolvedFamily(DefaultUiFontName));
    if (!parsed.request) {
        err << "quillo-render: " << parsed.error << "\n" << RenderUsage();
        return 2;
    }
    const RenderRequest& request = *parsed.request;
    if (request.showHelp) {
        out << RenderUsage();
        return 0;
    }
    const int type = TypeOf(request.outputPath);
    if (type == 0) {
        err << "quillo-render: the output file must end in .png, .jpg, .jpeg or .bmp\n";
        return 2;
    }
    TextImageRenderer renderer(Resolution{request.dotsPerInch});
    if (renderer.RenderTextImage(request.style) == RenderOutcome::TooLarge) {
        err << "quillo-render: " << TextImageRenderer::TooLargeText() << "\n";
        return 1;
    }
    const QImage& image = renderer.Picture1.Image();
    if (WriteExportFile(image, request.outputPath, type) > 0) {
        err << "quillo-render: cannot write \"" << request.outputPath << "\"\n";
        return 1;
    }
    out << image.width() << "x" << image.height() << " px  " << renderer.StatusText() << "\n";
    return 0;
}
