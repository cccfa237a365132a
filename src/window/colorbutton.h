#pragma once

#include "render/colorref.h"

#include <QPushButton>

// A push button painted in its background colour, which is its value. Setting
// the colour raises nothing.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(ColorRef color, QWidget* parent = nullptr);

    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef color_;
};
