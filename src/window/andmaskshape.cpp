#include "window/andmaskshape.h"

#include <QPainter>

AndMaskShape::AndMaskShape(QColor color, QWidget* parent) : QWidget(parent), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void AndMaskShape::paintEvent(QPaintEvent*)
{
    // The backing store already holds what lies beneath; AND the colour in.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.fillRect(rect(), color_);
}
