#include "window/resultpicture.h"

#include <QPaintEvent>
#include <QPainter>

ResultPicture::ResultPicture(const DrawingSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(surface_.InnerSizePx());
}

void ResultPicture::Refresh()
{
    resize(surface_.InnerSizePx());
    update();
}

void ResultPicture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), surface_.Image(), event->rect());
}
