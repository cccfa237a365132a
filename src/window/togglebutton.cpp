#include "window/togglebutton.h"

#include "window/buttonfocus.h"

#include <QKeyEvent>
#include <QPainter>

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    ShowValue();
    // The pressed-in state turned from outside (an assistive tool's toggle)
    // changes the value as a click does.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != (value_ != 0))
            nextCheckState();
    });
}

void ToggleButton::nextCheckState()
{
    // A click on a greyed button turns it on, as a check box does.
    SetValue(value_ == 1 ? 0 : 1);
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

void ToggleButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    DrawFocusRing(painter, rect(), palette().color(QPalette::Button));
}

void ToggleButton::keyPressEvent(QKeyEvent* event)
{
    if (!PressOnReturn(*this, *event))
        QPushButton::keyPressEvent(event);
}
