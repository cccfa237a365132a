#pragma once

#include "render/colorref.h"

#include <QPushButton>

// A push button painted in its background colour, which is its value. Setting
// the colour raises nothing. Space and Return press it when it has the focus,
// which a ring shows; assistive tools read its colour as #RRGGBB.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(ColorRef color, QWidget* parent = nullptr);

    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ColorRef color_;
};
