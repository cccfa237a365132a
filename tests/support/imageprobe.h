#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

// Small readings of a rendered picture for tests.
using PixelTest = std::function<bool(QRgb)>;

// The smallest rectangle holding every pixel that passes the test (empty when none does).
QRect BoundingBox(const QImage& image, const PixelTest& test);
int CountPixels(const QImage& image, const PixelTest& test);
bool IsColor(QRgb pixel, int red, int green, int blue);
// 0 for white, 255 for black.
int Darkness(QRgb pixel);
// The darkness of every pixel added up: how much ink a picture holds.
qint64 TotalDarkness(const QImage& image);
// The largest difference of a red, green or blue value between two images of
// the same size.
int LargestChannelDifference(const QImage& a, const QImage& b);
// The pixels of an image file, decoded and converted: its resolution and
// colour space, which a file may carry, are not part of the result.
QImage DecodedPixels(const QString& path, QImage::Format format = QImage::Format_RGB32);
// An image with alpha laid over a colour by QPainter, as an opaque image.
QImage LaidOver(const QImage& image, QColor background);
