#pragma once

#include <QWidget>

// ShapeCMask: a rectangle drawn by combining every pixel under it, its
// border included, with a colour by bitwise AND. It takes no mouse input: the
// pointer over it is over whatever lies beneath.
class AndMaskShape : public QWidget
{
    Q_OBJECT
public:
    AndMaskShape(QColor color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
