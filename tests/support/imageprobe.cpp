#include "support/imageprobe.h"

QRect BoundingBox(const QImage& image, const PixelTest& test)
{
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
    return 255 - qGray(pixel);
}
