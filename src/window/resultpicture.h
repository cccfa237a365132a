#pragma once

#include "render/drawingsurface.h"

#include <QWidget>

// Picture1 on screen: shows the result surface's kept drawing at its own size.
class ResultPicture : public QWidget
{
    Q_OBJECT
public:
    ResultPicture(const DrawingSurface& surface, QWidget* parent);

    // Takes the size of the surface and repaints it.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DrawingSurface& surface_;
};
