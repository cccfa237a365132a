#include "window/buttonfocus.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

void DrawFocusRing(QPainter& painter, const QRect& face, const QColor& faceColor)
{
    // Relative luminance, with the channels' weights of sRGB.
    const double luminance =
        0.2126 * faceColor.redF() + 0.7152 * faceColor.greenF() + 0.0722 * faceColor.blueF();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(luminance > 0.45 ? Qt::black : Qt::white, 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen of 2 pixels is centred on the rectangle: inset by one, it lies
    // wholly inside the face.
    painter.drawRect(QRectF(face).adjusted(1, 1, -1, -1));
    painter.restore();
}

bool PressOnReturn(QAbstractButton& button, const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    button.click();
    return true;
}
