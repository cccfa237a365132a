#pragma once

#include <QLabel>

// An ImageOp element: a picture with a tooltip that reports clicks and every
// mouse move over it.
class ImageButton : public QLabel
{
    Q_OBJECT
public:
    ImageButton(const QPixmap& picture, const QString& toolTip, QWidget* parent);

signals:
    void Click();
    void MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool secondPressOfDoubleClick_ = false;
};
