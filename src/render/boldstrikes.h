#pragma once

#include <QFont>
#include <QPoint>
#include <vector>

// Where a line of text is drawn, around its own place, so that a bold the
// font engine synthesises for a family without a bold face is thickened by
// a 24th of the em, as a designer's bold face about is: the place itself
// first, then the offsets that make up what the engine falls short of. Only
// the strokes thicken; the advance is the spacing's (see FontRequest).
std::vector<QPoint> BoldStrikeOffsets(const QFont& font);
