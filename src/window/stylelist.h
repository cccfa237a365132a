#pragma once

#include <QListWidget>

// FileAlb: the saved names to pick from. Besides a click, the keyboard picks:
// moving the selection picks the name it lands on, Space picks it as a click
// does, and Return asks for the panel's action.
class StyleList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    // The selection moved to a name by a key; the focus stays in the list.
    void KeyPicked();
    // Space on a name: a pick, as a click is.
    void SpacePicked();
    // Return or Enter: the panel's action button.
    void ActionAsked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
