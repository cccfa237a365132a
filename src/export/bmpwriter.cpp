/*
 * Encodes a picture as an uncompressed 24-bit Windows bitmap in memory, then hands the bytes to
 * WriteFileAtomically to save them. BmpBytes converts the picture to 32-bit RGB and writes the
 * 14-byte file header and the 40-byte info header in little-endian order. It then copies the rows
 * bottom-up as blue, green, red triples.
 */
#include "export/bmpwriter.h"

#include "stylefile/atomicfile.h"

#include <QImage>
#include <QtEndian>

namespace
{
// Appends the value low byte first, the byte order every BMP header field uses.
void Put16(QByteArray& out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}
} // namespace

QByteArray BmpBytes(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const quint32 width = static_cast<quint32>(rgb.width());
    const quint32 height = static_cast<quint32>(rgb.height());
    // Each row is padded to a multiple of four bytes: a width of 5 pixels needs 15 bytes, which
    // rounds up to 16.
    const quint32 rowBytes = (width * 3 + 3) & ~3u;
    const quint32 pixelBytes = rowBytes * height;
    constexpr quint32 HeaderBytes = 14 + 40;
    QByteArray bmp;
    bmp.reserve(static_cast<qsizetype>(HeaderBytes + pixelBytes));
    bmp.append("BM", 2);
    Put32(bmp, HeaderBytes + pixelBytes);
    Put32(bmp, 0);
    Put32(bmp, HeaderBytes);
    Put32(bmp, 40); // BITMAPINFOHEADER
    Put32(bmp, width);
    Put32(bmp, height); // positive: the bottom row comes first
    Put16(bmp, 1);
    Put16(bmp, 24);
    Put32(bmp, 0); // no compression
    Put32(bmp, pixelBytes);
    // The picture's resolution as pixels per metre; 96 dots per inch when
    // it states none.
    const auto perMetre = [](int dots) { return static_cast<quint32>(dots > 0 ? dots : 3780); };
    Put32(bmp, perMetre(picture.dotsPerMeterX()));
    Put32(bmp, perMetre(picture.dotsPerMeterY()));
    // Zero palette colours are used and zero are important: a 24-bit file has no palette.
    Put32(bmp, 0);
    Put32(bmp, 0);
    const qsizetype start = bmp.size();
    bmp.resize(start + static_cast<qsizetype>(pixelBytes));
    char* out = bmp.data() + start;
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        char* cell = out;
        for (quint32 x = 0; x < width; ++x) {
            *cell++ = static_cast<char>(qBlue(row[x]));
            *cell++ = static_cast<char>(qGreen(row[x]));
            *cell++ = static_cast<char>(qRed(row[x]));
        }
        // Zeroes the padding after the last pixel, because resize leaves the new bytes
        // uninitialised.
        std::fill(cell, out + rowBytes, '\0');
        out += rowBytes;
    }
    return bmp;
}

QString SaveBmp(const QImage& picture, const QString& path)
{
    return WriteFileAtomically(path, BmpBytes(picture));
}
