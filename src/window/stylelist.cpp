#include "window/stylelist.h"

#include <QKeyEvent>

void StyleList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit ActionAsked();
        return;
    case Qt::Key_Space:
        emit SpacePicked();
        return;
    default:
        break;
    }
    // Only a move the user made picks: the list also gains a current entry
    // when the focus first enters it, and that must not replace the name.
    const QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before)
        emit KeyPicked();
}
