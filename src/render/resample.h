#pragma once

#include "planes.h"

// The plane moved by offset, what moves past its edge dropped, then reduced
// to small: each block of factor x factor pixels its rounded mean, a block
// past the plane's edge counting its missing pixels as empty.
Plane ReducedMoved(const Plane& plane, QSize size, QPoint offset, int factor, QSize small);

// The reduced plane brought back to size in plane: each pixel interpolated
// between the four blocks whose centres lie round its own.
void Enlarged(const Plane& reduced, QSize small, int factor, Plane& plane, QSize size);
