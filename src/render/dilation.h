#pragma once

#include <QColor>

class QImage;

// Lays the rim of a layer onto target (both premultiplied ARGB32): every pixel within 2 pixels
// across and 2 down of the layer's coverage, in the colour given, blended over what the target
// holds. The same pixels as stamping the layer 25 times at the offsets -2..2, made as a 5 x 5
// maximum of the coverage, one pass a direction. The rim keeps the coverage's smooth edge and never
// reaches past the target.
void StampOutline(const QImage& layer, QImage& target, const QColor& color);
