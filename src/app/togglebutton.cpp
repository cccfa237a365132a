#include "app/togglebutton.h"

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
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
    setChecked(value_ != 0);
    QPalette look = palette();
    look.setColor(QPalette::ButtonText, value_ == 2 ? QColor(Qt::gray) : QColor(Qt::black));
    setPalette(look);
}
