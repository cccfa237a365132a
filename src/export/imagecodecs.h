#pragma once

#include <QByteArray>
#include <optional>

class QImage;
class QString;

// The JPEG and PNG writers, each taking the picture (its kept drawing stands
// for the device context), its width and height in pixels, the path as a
// null-terminated string in the system's narrow encoding, then the format's
// own values. Each writes the rectangle (0, 0, width, height).
//
// Status: 0 or below is success; above 0, the file may not have been written
// correctly. A failed write leaves no partial file at the path.

// quality 100 is the best JPEG: no chroma subsampling. The last value is
// reserved and 0.
int DCSavetoJPEG(const QImage& picture, int width, int height, const char* path, int quality,
                 short reserved);

// Lossless, tuned for text images: fast to write, small files. The last
// value is reserved and 0.
int DCSavetoPNG(const QImage& picture, int width, int height, const char* path, int reserved);

// The bytes of those files, or nothing when the picture cannot be encoded.
std::optional<QByteArray> JpegBytes(const QImage& picture, int width, int height, int quality);
std::optional<QByteArray> PngBytes(const QImage& picture, int width, int height);
// A premultiplied ARGB32 picture as an 8-bit RGBA PNG with straight alpha.
std::optional<QByteArray> TransparentPngBytes(const QImage& picture);
