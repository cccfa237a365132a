#pragma once

#include <QPoint>
#include <QSize>
#include <initializer_list>
#include <vector>

// A plane: a byte of coverage a pixel, row after row, as the soft looks
// are made of.
using Plane = std::vector<unsigned char>;

// The plane, of size's rows, laid with its top-left corner at origin on a
// larger canvas, the rest empty.
void PlaceOnCanvas(Plane& plane, QSize size, QSize canvas, QPoint origin);

// The plane moved by offset into moved; what moves past the edge is dropped.
void MoveInto(const Plane& plane, QSize size, QPoint offset, Plane& moved);

// The largest of the planes' coverages at each pixel, into out.
void MaximumOf(std::initializer_list<const Plane*> planes, Plane& out);

// Each pixel of a: (256 - weight) parts of its own coverage and weight parts
// of b's, of 256, rounded.
void Blend(Plane& a, const Plane& b, int weight);
