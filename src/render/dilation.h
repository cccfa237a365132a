#pragma once

#include <QColor>

class QImage;

// Lays the rim of a silhouette onto target (both premultiplied ARGB32): every pixel within 2
// pixels across and 2 down of the silhouette's coverage, in the colour given, blended over what the
// target holds. The same pixels as stamping the silhouette 25 times at the offsets -2..2, made as a
// 5 x 5 maximum of the coverage, one pass a direction. The rim keeps the coverage's smooth edge and
// never reaches past the target.
//
// Then, in the same pass, the layer given as above (premultiplied, from the target's top-left
// corner) is laid over the rim as QPainter's SourceOver lays it.
void StampOutline(const QImage& silhouette, QImage& target, const QColor& color,
                  const QImage* above = nullptr);
