#include "window/resultpicture.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace
{
// To assistive tools the picture is an image, named and described (its size)
// by the window.
QAccessibleInterface* PictureAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ResultPicture::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}
} // namespace

ResultPicture::ResultPicture(const DrawingSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface)
{
    QAccessible::installFactory(PictureAccessible);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(surface_.InnerSizePx());
}

void ResultPicture::Refresh()
{
    resize(surface_.InnerSizePx());
    update();
}

void ResultPicture::paintEvent(QPaintEvent*)
{
    // The picture's own pixels, never more: on a screen scaled by a whole
    // number each becomes a sharp block; at a fraction, blocks would come
    // out of uneven widths and strokes of uneven weight, so the picture is
    // scaled smoothly there. It is drawn whole, so that the smoothing does
    // not depend on which part was repainted.
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
    painter.drawImage(rect(), surface_.Image());
}
