#pragma once

#include <QPushButton>

// A check box drawn as a button that stays pressed while on. Its value is 0
// (off), 1 (on) or 2 (greyed, only ever set from a style file). A click by the
// user and any programmatic change of the value raise Click, once. Space and
// Return toggle it when it has the focus, which a ring shows.
class ToggleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ToggleButton(QWidget* parent = nullptr);

    int Value() const { return value_; }
    void SetValue(int value);

signals:
    void Click();

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowValue();

    int value_ = 0;
};
