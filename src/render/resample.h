#pragma once

#include "planes.h"

// The blocks of factor x factor pixels begin lead pixels before the
// plane's top-left corner (each of lead's parts below the factor), so that
// the grid lies where the caller wants it whatever the plane's size.

// The plane moved by offset, what moves past its edge dropped, then reduced
// to small: each block its rounded mean, a block past the plane's edge
// counting its missing pixels as empty.
Plane ReducedMoved(const Plane& plane, QSize size, QPoint offset, int factor, QPoint lead,
                   QSize small);

// The reduced plane brought back to size in plane: each pixel interpolated
// between the four blocks whose centres lie round its own.
void Enlarged(const Plane& reduced, QSize small, int factor, QPoint lead, Plane& plane, QSize size);
