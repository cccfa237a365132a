#include "window/imagebutton.h"

#include <QMouseEvent>

ImageButton::ImageButton(const QPixmap& picture, const QString& toolTip, QWidget* parent)
    : QLabel(parent)
{
    setPixmap(picture);
    setToolTip(toolTip);
    resize(picture.size());
    setMouseTracking(true);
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
