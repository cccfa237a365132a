#include "app/rendertool.h"

#include "app/renderoptions.h"
#include "render/composer.h"
#include "render/fontsetup.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace
{
QByteArray FormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png")
        return "png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "jpeg";
    if (suffix == u"bmp")
        return "bmp";
    return {};
}

// Writes through a temporary file, so a failed write leaves no half file.
QString WriteImage(const QImage& image, const QString& path, const QByteArray& format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, format);
    if (format == "jpeg")
        writer.setQuality(100);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        return writer.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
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
    const QByteArray format = FormatOf(request.outputPath);
    if (format.isEmpty()) {
        err << "quillo-render: the output file must end in .png, .jpg, .jpeg or .bmp\n";
        return 2;
    }
    TextImageRenderer renderer(Resolution{request.dotsPerInch});
    if (renderer.RenderTextImage(request.style) == RenderOutcome::TooLarge) {
        err << "quillo-render: " << TextImageRenderer::TooLargeText() << "\n";
        return 1;
    }
    const QImage& image = renderer.Picture1.Image();
    if (const QString problem = WriteImage(image, request.outputPath, format); !problem.isEmpty()) {
        err << "quillo-render: cannot write \"" << request.outputPath << "\": " << problem << "\n";
        return 1;
    }
    out << image.width() << "x" << image.height() << " px  " << renderer.StatusText() << "\n";
    return 0;
}
