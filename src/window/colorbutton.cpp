#include "window/colorbutton.h"

#include <QPainter>
#include <QStyleOptionButton>

ColorButton::ColorButton(ColorRef color, QWidget* parent) : QPushButton(parent), color_(color) {}

void ColorButton::SetColor(ColorRef color)
{
    color_ = color;
    update();
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.fillRect(face, ToQColor(color_));
}
