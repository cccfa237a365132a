/*
 * Drives the command-line render: RunRenderTool builds the style from the parsed command, makes a
 * renderer at the command's resolution and passes both to RenderAndWrite. RenderAndWrite renders,
 * picks the picture the export type needs and writes it. A success prints one report line to out;
 * a failure prints the reason to err, prefixed with the program's name.
 */
#include "app/rendertool.h"

#include "export/exportfile.h"
#include "render/composer.h"
#include "render/fontsetup.h"

std::optional<QString> RenderAndWrite(TextImageRenderer& renderer, const TextStyle& style,
                                      const QString& path, int type, QString& error)
{
    // A style too large to render stops here, before any picture is taken or any file is touched.
    if (renderer.RenderTextImage(style) == RenderOutcome::TooLarge) {
        error = TextImageRenderer::TooLargeText();
        return std::nullopt;
    }
    // Only the transparent PNG type takes the picture with a transparent background; every other
    // type writes the renderer's plain picture.
    const QImage image =
        type == ExportTransparentPng ? renderer.TransparentPicture() : renderer.Picture1.Image();
    if (WriteExportFile(image, path, type) > 0) {
        error = QStringLiteral("cannot write \"%1\"").arg(path);
        return std::nullopt;
    }
    return QStringLiteral("%1x%2 px  %3")
        .arg(image.width())
        .arg(image.height())
        .arg(renderer.StatusText());
}

int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err)
{
    const TextStyle style =
        StyleOf(command, inputs, ResolvedFamily(DefaultUiFontName), ScreenFontFamilies());
    TextImageRenderer renderer(Resolution{command.dotsPerInch});
    QString error;
    const std::optional<QString> report =
        RenderAndWrite(renderer, style, command.outputPath, command.exportType, error);
    if (!report) {
        err << "quillo-render: " << error << "\n";
        return 1;
    }
    out << *report << "\n";
    return 0;
}
