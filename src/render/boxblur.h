#pragma once

#include "planes.h"

// Each column's box of 2 half + 1 rows, from in into out of the same size:
// the rounded mean of the rows within half of each row, those past the
// plane's edges counting as empty.
void ColumnBoxes(const Plane& in, QSize size, int half, Plane& out);

// One pass of a box of 2 half + 1 pixels across every row, then down every
// column; work holds every other step.
void BoxBlur(Plane& plane, QSize size, int half, Plane& work);
