/*
 * Paints the style's bevel, then fills the button's content rectangle with its colour and, when it
 * has focus, draws the ring over that fill. Return and Enter go to PressOnReturn, and every other
 * key goes to QPushButton.
 */
#include "window/colorbutton.h"

#include "window/buttonfocus.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

ColorButton::ColorButton(ColorRef color, QWidget* parent) : QPushButton(parent)
{
    SetColor(color);
}

void ColorButton::SetColor(ColorRef color)
{
    color_ = color;
    // Read out upper case, for example "#1A2B3C".
    setAccessibleDescription(ToQColor(color).name(QColor::HexRgb).toUpper());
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
    if (hasFocus())
        DrawFocusRing(painter, face, ToQColor(color_));
}

void ColorButton::keyPressEvent(QKeyEvent* event)
{
    if (!PressOnReturn(*this, *event))
        QPushButton::keyPressEvent(event);
}
