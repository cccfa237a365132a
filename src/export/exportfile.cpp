/*
 * Maps the export types to their file extensions and encoders, and writes the chosen type.
 * ExtensionOf is the one check for a known type. For an unknown type, WithTypeExtension,
 * WriteExportFile and ExportFailureTitle return their neutral value: the path unchanged, or an
 * empty string. ExportFileBytes dispatches to the BMP, JPEG or PNG encoder.
 */
#include "export/exportfile.h"

#include "export/bmpwriter.h"
#include "export/imagecodecs.h"
#include "stylefile/atomicfile.h"

#include <QImage>

namespace
{
struct TypeExtension {
    const char* lower;
    const char* upper;
};

const TypeExtension* ExtensionOf(int type)
{
    static constexpr TypeExtension extensions[] = {
        {".bmp", ".BMP"}, {".jpg", ".JPG"}, {".png", ".PNG"}, {".png", ".PNG"}};
    // Types start at 1, so ExportBmp takes entry 0; both PNG types share ".png".
    return type >= ExportBmp && type <= ExportTransparentPng ? &extensions[type - 1] : nullptr;
}
} // namespace

QString WithTypeExtension(const QString& path, int type)
{
    const TypeExtension* extension = ExtensionOf(type);
    if (!extension)
        return path;
    // Only the last four characters are compared: with ExportJpeg, "a.JPG" stays as it is, but
    // "a.jpeg" becomes "a.jpeg.jpg".
    const QString ending = path.right(4);
    if (ending == QLatin1String(extension->lower) || ending == QLatin1String(extension->upper))
        return path;
    return path + QLatin1String(extension->lower);
}

std::optional<QByteArray> ExportFileBytes(const QImage& picture, int type)
{
    switch (type) {
    case ExportBmp:
        return BmpBytes(picture);
    case ExportJpeg:
        // JPEG is always written at quality 100, covering the whole picture.
        return JpegBytes(picture, picture.width(), picture.height(), 100);
    case ExportPng:
        return PngBytes(picture, picture.width(), picture.height());
    case ExportTransparentPng:
        return TransparentPngBytes(picture);
    default:
        return std::nullopt;
    }
}

QString WriteExportFile(const QImage& picture, const QString& path, int type)
{
    // An unknown type writes nothing and reports no failure.
    if (!ExtensionOf(type))
        return {};
    const std::optional<QByteArray> bytes = ExportFileBytes(picture, type);
    if (!bytes)
        return QStringLiteral("the picture could not be encoded");
    return WriteFileAtomically(path, *bytes);
}

QString ExportFailureTitle(int type)
{
    const TypeExtension* extension = ExtensionOf(type);
    // Adding 1 skips the dot, so ExportPng gives "png保存".
    return extension ? QString::fromLatin1(extension->lower + 1) + QStringLiteral("保存")
                     : QString();
}
