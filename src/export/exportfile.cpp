#include "export/exportfile.h"

#include "export/bmpwriter.h"
#include "export/imagecodecs.h"

#include <QFile>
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
    return type >= ExportBmp && type <= ExportTransparentPng ? &extensions[type - 1] : nullptr;
}
} // namespace

QString WithTypeExtension(const QString& path, int type)
{
    const TypeExtension* extension = ExtensionOf(type);
    if (!extension)
        return path;
    const QString ending = path.right(4);
    if (ending == QLatin1String(extension->lower) || ending == QLatin1String(extension->upper))
        return path;
    return path + QLatin1String(extension->lower);
}

int WriteExportFile(const QImage& picture, const QString& path, int type)
{
    const QByteArray narrowPath = QFile::encodeName(path);
    switch (type) {
    case ExportBmp:
        return SaveBmp(picture, path).isEmpty() ? 0 : 1;
    case ExportJpeg:
        return DCSavetoJPEG(picture, picture.width(), picture.height(), narrowPath.constData(), 100,
                            0);
    case ExportPng:
        return DCSavetoPNG(picture, picture.width(), picture.height(), narrowPath.constData(), 0);
    case ExportTransparentPng:
        return SaveTransparentPng(picture, path);
    default:
        return 0;
    }
}

QString ExportFailureTitle(int type)
{
    const TypeExtension* extension = ExtensionOf(type);
    return extension ? QString::fromLatin1(extension->lower + 1) + QStringLiteral("保存")
                     : QString();
}
