#pragma once

#include <QColor>

class QAbstractButton;
class QKeyEvent;
class QPainter;
class QRect;

// The keyboard focus on the window's small buttons: a ring of 2 pixels, black
// on a light face and white on a dark one, so that it shows on any colour.
void DrawFocusRing(QPainter& painter, const QRect& face, const QColor& faceColor);

// Return and Enter press a focused button as Space does; true when the key
// was one of them.
bool PressOnReturn(QAbstractButton& button, const QKeyEvent& event);
