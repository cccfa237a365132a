#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>

class QImage;

// Lays beneath the drawing on a layer (premultiplied ARGB32, transparent where
// nothing is drawn) a copy of that drawing's coverage in the colour given,
// moved by offset and cut to area: what printing the same drawing in that
// colour first, at that offset, would have made. One pass over the area,
// instead of drawing every glyph again.
void CastShadow(QImage& layer, QPoint offset, const QRect& area, QRgb color);
