#pragma once

#include "render/drawingsurface.h"

#include <QWidget>

// Picture1 on screen: shows the result surface's kept drawing at its own size,
// or shrunk to show it whole. With the focus it shows a focus frame.
class ResultPicture : public QWidget
{
    Q_OBJECT
public:
    ResultPicture(const DrawingSurface& surface, QWidget* parent);

    // Takes the size of the surface and repaints it.
    void Refresh();
    // Shows the picture shrunk by a factor (1 at its own size), smoothly.
    void SetShownScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize ShownSize() const;

    const DrawingSurface& surface_;
    double shownScale_ = 1.0;
};
