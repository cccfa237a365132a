#pragma once

#include "planes.h"

struct InkPlanes;
struct SoftLook;

// The square rim: the largest coverage within reach pixels across and down.
void SquareRim(const Plane& coverage, QSize size, int reach, Plane& rim);

// The look's round rims round the silhouette's ink (coverage from half on)
// into the planes' inner and outer rims: every pixel within a rim's width of
// the ink's edge, antialiased, and never less than the silhouette itself.
void RoundRims(const Plane& silhouette, QSize size, const SoftLook& look, InkPlanes& planes);
