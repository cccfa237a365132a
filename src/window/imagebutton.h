#pragma once

#include <QAbstractButton>

// An ImageOp element: a picture with a tooltip that reports clicks and every
// mouse move over it. It is a button to assistive tools, whose press runs its
// command, but takes no keyboard focus: the window's shortcuts reach it.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    ImageButton(const QIcon& picture, QSize size, const QString& toolTip, QWidget* parent);

    QSize sizeHint() const override { return iconSize(); }

signals:
    void Click();
    void MouseMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool secondPressOfDoubleClick_ = false;
};
