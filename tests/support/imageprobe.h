#pragma once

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
