#pragma once

#include <QProxyStyle>

// A combo box's style with its drop-down arrow narrowed to a width, the edit
// field taking what the arrow gives up: the size field keeps its width and
// still shows three digits.
class NarrowArrowStyle : public QProxyStyle
{
public:
    NarrowArrowStyle(int arrowWidth, QObject* owner);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;

private:
    int arrowWidth_;
};
