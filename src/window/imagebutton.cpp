#include "window/imagebutton.h"

#include <QMouseEvent>
#include <QPainter>

ImageButton::ImageButton(const QIcon& picture, QSize size, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
{
    setIcon(picture);
    setIconSize(size);
    setToolTip(toolTip);
    resize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The mouse is handled below; a press from elsewhere (an assistive
    // tool's action) clicks as a click does.
    connect(this, &QAbstractButton::clicked, this, &ImageButton::Click);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    icon().paint(&painter, rect());
}

void ImageButton::mouseMoveEvent(QMouseEvent* event)
{
    // Accepted, so that the move does not reach the window beneath, whose
    // own moves hide the highlight.
    emit MouseMove();
    event->accept();
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: its release is no second click.
    secondPressOfDoubleClick_ = true;
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint()) && !secondPressOfDoubleClick_;
    secondPressOfDoubleClick_ = false;
    if (clicked)
        emit Click();
    event->accept();
}
