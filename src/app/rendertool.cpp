#include "app/rendertool.h"

#include "export/exportfile.h"
#include "render/composer.h"
#include "render/fontsetup.h"

int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err)
{
    const TextStyle style =
        StyleOf(command, inputs, ResolvedFamily(DefaultUiFontName), ScreenFontFamilies());
    TextImageRenderer renderer(Resolution{command.dotsPerInch});
    if (renderer.RenderTextImage(style) == RenderOutcome::TooLarge) {
        err << "quillo-render: " << TextImageRenderer::TooLargeText() << "\n";
        return 1;
    }
    const QImage& image = renderer.Picture1.Image();
    if (WriteExportFile(image, command.outputPath, command.exportType) > 0) {
        err << "quillo-render: cannot write \"" << command.outputPath << "\"\n";
        return 1;
    }
    out << image.width() << "x" << image.height() << " px  " << renderer.StatusText() << "\n";
    return 0;
}
