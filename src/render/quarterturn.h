#pragma once

#include <QRgb>

class QImage;

// Turns source a quarter turn clockwise into target: source pixel (x, y) goes
// to target pixel (H - 1 - y, x), H being the source's height, so that the top
// row becomes the rightmost column. Both images are 32 bits a pixel; the
// target should be H x W, and pixels that would land outside it are dropped.
void RotateQuarterTurn(const QImage& source, QImage& target);

// The same, leaving every pixel of the source filled with the value given: the
// source is emptied while its rows are in the cache, instead of in a pass of
// its own before it is next drawn on.
void MoveQuarterTurn(QImage& source, QImage& target, QRgb fill);
