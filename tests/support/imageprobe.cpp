/*
 * Reads rendered pictures pixel by pixel for test assertions; every reading scans each row and
 * column through QImage::pixel.
 */
#include "support/imageprobe.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

QRect BoundingBox(const QImage& image, const PixelTest& test)
{
    // A null QRect united with a rectangle gives that rectangle, so the first passing pixel starts
    // the box; passing pixels at (2,3) and (5,1) give QRect(2,1,4,3).
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

int CountPixels(const QImage& image, const PixelTest& test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

bool IsColor(QRgb pixel, int red, int green, int blue)
{
    return qRed(pixel) == red && qGreen(pixel) == green && qBlue(pixel) == blue;
}

int Darkness(QRgb pixel)
{
    // qGray weighs red, green and blue 11:16:5 out of 32, so pure red (255,0,0) gives gray 87 and
    // darkness 168.
    return 255 - qGray(pixel);
}

qint64 TotalDarkness(const QImage& image)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += Darkness(image.pixel(x, y));
    return ink;
}

int LargestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    // Walks a's size, so b must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QImage LaidOver(const QImage& image, QColor background)
{
    QImage laid(image.size(), QImage::Format_RGB32);
    laid.fill(background);
    // The temporary QPainter finishes painting when the statement ends, before laid is returned.
    QPainter(&laid).drawImage(0, 0, image);
    return laid;
}

QImage DecodedPixels(const QString& path, QImage::Format format)
{
    const QImage decoded = QImageReader(path).read().convertToFormat(format);
    // This constructor wraps decoded's buffer without copying it, so copy() gives the result
    // pixels of its own before decoded goes away.
    return QImage(decoded.constBits(), decoded.width(), decoded.height(), decoded.bytesPerLine(),
                  decoded.format())
        .copy();
}
