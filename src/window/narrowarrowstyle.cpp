/*
 * A proxy over a new copy of the application's current style; only a combo box's arrow and edit
 * field change, every other control and part keeps the base style's rectangle.
 */
#include "window/narrowarrowstyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionComplex>

NarrowArrowStyle::NarrowArrowStyle(int arrowWidth, QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), arrowWidth_(arrowWidth)
{
    // The owner frees the style along with itself.
    setParent(owner);
}

QRect NarrowArrowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const
{
    const QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
        return rect;
    const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
    // Example: a 20-pixel arrow with arrowWidth_ 12 leaves 8 spare; left to right, the arrow's
    // left edge moves 8 right and the field's right edge 8 right, so they still meet.
    const int spare = arrow.width() - arrowWidth_;
    if (spare <= 0)
        return rect;
    // The arrow lies at the trailing end: on the right, or on the left in a
    // right-to-left layout.
    const bool rightToLeft = option->direction == Qt::RightToLeft;
    if (part == SC_ComboBoxArrow)
        return rightToLeft ? rect.adjusted(0, 0, -spare, 0) : rect.adjusted(spare, 0, 0, 0);
    return rightToLeft ? rect.adjusted(-spare, 0, 0, 0) : rect.adjusted(0, 0, spare, 0);
}
