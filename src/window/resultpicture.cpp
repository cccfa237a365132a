#include "window/resultpicture.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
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

QSize ResultPicture::ShownSize() const
{
    const QSize size = surface_.InnerSizePx();
    if (shownScale_ == 1.0)
        return size;
    return QSize(std::max(1, static_cast<int>(std::lround(size.width() * shownScale_))),
                 std::max(1, static_cast<int>(std::lround(size.height() * shownScale_))));
}

void ResultPicture::Refresh()
{
    resize(ShownSize());
    update();
}

void ResultPicture::SetShownScale(double scale)
{
    shownScale_ = scale;
    Refresh();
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          ratio != std::floor(ratio) || shownScale_ != 1.0);
    painter.drawImage(rect(), surface_.Image());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ResultPicture::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ResultPicture::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
