#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Writes a Windows bitmap file: 24 bits a pixel, bottom-up rows padded to four
// bytes, the layout every decoder reads. Written through a temporary file, so
// a failure leaves no partial file. Returns what went wrong, or an empty string.
QString SaveBmp(const QImage& picture, const QString& path);
// The bytes of that file.
QByteArray BmpBytes(const QImage& picture);
