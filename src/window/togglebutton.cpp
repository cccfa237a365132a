#include "window/togglebutton.h"

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    ShowValue();
    // A click on a greyed button turns it on, as a check box does.
    connect(this, &QPushButton::clicked, this, [this] { SetValue(value_ == 1 ? 0 : 1); });
}

void ToggleButton::SetValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    ShowValue();
    emit Click();
}

void ToggleButton::ShowValue()
{
    // Pressed in while on, so the state reads at a glance; greyed for the
    // value 2 that only a style file sets.
    setChecked(value_ != 0);
    QPalette look = palette();
    look.setColor(QPalette::Button,
                  value_ != 0 ? QColor(0xA8, 0xB8, 0xA8) : QColor(0xEF, 0xEF, 0xEF));
    look.setColor(QPalette::ButtonText, value_ == 2 ? QColor(Qt::gray) : QColor(Qt::black));
    setPalette(look);
}
