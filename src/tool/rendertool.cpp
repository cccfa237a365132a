/*
 * Draws one image and writes it. RenderFile turns a style into encoded image bytes and a report
 * line, and is shared by the single-image run here and by the batch. RunRenderTool writes the
 * bytes to a file, or to standard output for "-". It prints the report on standard output, or on
 * standard error when the picture itself went to standard output. ShownName escapes control
 * characters in paths before they are printed.
 */
#include "tool/rendertool.h"

#include "export/exportfile.h"
#include "render/composer.h"
#include "render/fontsetup.h"
#include "stylefile/atomicfile.h"
#include "tool/console.h"

#include <QFileDevice>
#include <new>

TextStyle CommandStyle(const RenderCommand& command, const RenderInputs& inputs)
{
    // Both callbacks are passed uncalled, so StyleOf resolves the default family, or lists the
    // screen's families, only when it needs to.
    return StyleOf(
        command, inputs, [] { return ResolvedFamily(DefaultUiFontName); }, ScreenFontFamilies);
}

namespace
{
QString NotEnoughMemoryText(QSize size)
{
    return QStringLiteral("not enough memory for a %1 × %2 picture")
        .arg(size.width())
        .arg(size.height());
}
} // namespace

std::optional<RenderedFile> RenderFile(TextImageRenderer& renderer, const TextStyle& style,
                                       const AdvancedSettings& settings, int type, QString& error)
{
    // The last picture is in its file already.
    renderer.keepLastPictureWhenShort = false;
    // Each failed outcome sets error and returns with no file; only Rendered goes on to encode.
    switch (renderer.RenderTextImage(style, settings)) {
    case RenderOutcome::TooLarge:
        error = TextImageRenderer::TooLargeText();
        return std::nullopt;
    case RenderOutcome::OutOfMemory:
        // When the renderer gives no failed size, the message reads 0 × 0.
        error = NotEnoughMemoryText(renderer.FailedSizePx().value_or(QSize()));
        return std::nullopt;
    case RenderOutcome::Rendered:
        break;
    }
    // Taken before the image is made, so the out-of-memory message can still name the picture's
    // size.
    const QSize size = renderer.Picture1.InnerSizePx();
    std::optional<QByteArray> bytes;
    QImage image;
    try {
        image = type == ExportTransparentPng ? renderer.TransparentPicture()
                                             : renderer.Picture1.Image();
        // A null image is taken as a failed allocation and reported by the same message.
        if (image.isNull())
            throw std::bad_alloc();
        bytes = ExportFileBytes(image, type);
    } catch (const std::bad_alloc&) {
        error = NotEnoughMemoryText(size);
        return std::nullopt;
    }
    if (!bytes) {
        error = QStringLiteral("cannot encode the image");
        return std::nullopt;
    }
    // The report reads, for example, "640x200 px  " followed by the renderer's status text; the
    // size is the encoded image's own size.
    return RenderedFile{std::move(*bytes), QStringLiteral("%1x%2 px  %3")
                                               .arg(image.width())
                                               .arg(image.height())
                                               .arg(renderer.StatusText())};
}

QString ShownName(const QString& path)
{
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7F)
            shown += QStringLiteral("\\x%1").arg(code, 2, 16, QChar(u'0'));
        else if (code >= 0x80 && code < 0xA0)
            shown += QStringLiteral("\\u%1").arg(code, 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

QString CannotWriteText(const QString& path, const QString& reason)
{
    return QStringLiteral("cannot write \"%1\": %2").arg(ShownName(path), reason);
}

int RunRenderTool(const RenderCommand& command, const RenderInputs& inputs, QTextStream& out,
                  QTextStream& err)
{
    // A picture to standard output is for a pipe or a file, never a screen.
    const bool toStandardOutput = command.outputPath == u"-";
    // A picture to standard output is refused when standard output is a terminal, before anything
    // is drawn.
    if (toStandardOutput && IsTerminal(stdout)) {
        err << "quillo-render: -o - would write the picture to the terminal: send it to a pipe "
               "or a file\n";
        return 1;
    }
    const TextStyle style = CommandStyle(command, inputs);
    TextImageRenderer renderer(Resolution{command.dotsPerInch});
    QString error;
    const std::optional<RenderedFile> file =
        RenderFile(renderer, style, command.settings, command.exportType, error);
    if (file && toStandardOutput) {
        // The picture alone goes there; the size line goes to stderr.
        out.flush();
        // The text stream is flushed first, so nothing buffered follows the picture's bytes.
        // Standard output is then switched to binary mode before the raw write.
        MakeBinary(stdout);
        if (out.device()->write(file->bytes) != file->bytes.size() ||
            !static_cast<QFileDevice*>(out.device())->flush())
            error = QStringLiteral("write error: ") + out.device()->errorString();
    } else if (file) {
        if (const QString problem = WriteFileAtomically(command.outputPath, file->bytes);
            !problem.isEmpty())
            error = CannotWriteText(command.outputPath, problem);
    }
    // A failed render and a failed write both end here with status 1, so the report below is
    // printed only for a written picture.
    if (!error.isEmpty()) {
        err << "quillo-render: " << error << "\n";
        return 1;
    }
    (toStandardOutput ? err : out) << file->report << "\n";
    return 0;
}
