#pragma once

#include <QRgb>

class QImage;

// What the picture holds beneath the outline's rim and the text.
struct Backdrop {
    QRgb background;   // opaque, or transparent (0) for a picture that keeps its alpha
    QRgb frame;        // opaque
    int frameBand = 0; // the frame's width along every edge; 0 for no frame
};

// One row of the backdrop, frame band and all; inFrameBand for the rows
// along the top and the bottom that are frame from edge to edge.
bool InFrameBand(int y, int height, const Backdrop& backdrop);
void FillBackdropRow(quint32* out, int width, bool inFrameBand, const Backdrop& backdrop);

// Makes every pixel of the target (premultiplied ARGB32) in one pass,
// from the bottom up: the backdrop; the rim round the silhouette's drawing in
// the (opaque) rim colour, when a silhouette is given (see OutlineRim); and the layer
// (premultiplied, from the top-left corner) laid over it all as QPainter's
// SourceOver lays it. The parts of the silhouette and the layer that reach
// past the target are dropped.
void ComposePicture(QImage& target, const Backdrop& backdrop, const QImage* silhouette,
                    QRgb rimColor, const QImage& layer, int rimReach = 2);
