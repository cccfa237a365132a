#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QImage;

// The file types of the export, numbered as the save dialog's type list.
// A transparent PNG is written from the picture with a transparent background
// (TextImageRenderer::TransparentPicture), keeping its alpha.
enum ExportType : int { ExportBmp = 1, ExportJpeg = 2, ExportPng = 3, ExportTransparentPng = 4 };

inline const QString ExportFilter =
    QStringLiteral("BMPファイル|*.bmp|JPGファイル|*.jpg|PNGファイル|*.png|透過PNG|*.png");

// Completes the extension of the chosen type: only its lower- and upper-case
// forms count as present (".jpg" and ".JPG", not ".Jpg" or ".jpeg"). Any
// other type leaves the path as it is.
QString WithTypeExtension(const QString& path, int type);

// Writes the whole picture as the type asks (nothing for an unknown type):
// an empty string, or what went wrong (the system's reason).
QString WriteExportFile(const QImage& picture, const QString& path, int type);
// The bytes of the file that type writes, or nothing for an unknown type or a
// picture that cannot be encoded.
std::optional<QByteArray> ExportFileBytes(const QImage& picture, int type);

// The title of the failure message of a type: "bmp保存", "jpg保存", "png保存".
QString ExportFailureTitle(int type);
inline const QString ExportFailureText = QStringLiteral("正しく保存できていない可能性があります");
