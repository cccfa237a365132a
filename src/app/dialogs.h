#pragma once

#include "render/colorref.h"

#include <optional>

class QWidget;

// The modal dialogs of the window, behind one interface so that tests can
// answer them. A dialog the user cancels answers nothing.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual std::optional<ColorRef> ChooseColor(QWidget* parent, ColorRef initial) = 0;
};
