#pragma once

#include <QRect>
#include <vector>

class QImage;

// How a layer's coverage lies in its plane: as on the layer, or turned a
// quarter turn clockwise, layer pixel (x, y) to plane pixel (H - 1 - y, x),
// H being the layer's height, as vertical text drawn on its side is turned.
enum class CoverageTurn { None, QuarterClockwise };

// Moves the coverage of a layer (premultiplied ARGB32) into plane, a byte a
// pixel, and leaves every pixel of the layer transparent: each row is emptied
// while it is still in the cache, instead of in a fill of its own before the
// layer is next drawn on. Returns the smallest rectangle of the plane that
// holds every pixel with coverage, or a null one for none.
QRect MoveCoverage(QImage& layer, CoverageTurn turn, std::vector<unsigned char>& plane);
