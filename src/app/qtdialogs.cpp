#include "app/qtdialogs.h"

#include <QColorDialog>

std::optional<ColorRef> QtDialogs::ChooseColor(QWidget* parent, ColorRef initial)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}
