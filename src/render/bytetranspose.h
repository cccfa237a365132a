#pragma once

#include <QtGlobal>

// Planes of a byte a pixel, transposed in blocks of 16 x 16 bytes held in
// vectors.

// The width x height bytes of from, row y at from + y * fromStride, laid
// across their diagonal: byte (x, y) goes to to[x * toStride + y].
void TransposeBytes(const unsigned char* from, qsizetype fromStride, int width, int height,
                    unsigned char* to, qsizetype toStride);

// The same bytes turned a quarter turn clockwise: byte (x, y) goes to
// to[x * toStride + height - 1 - y], so that the top row becomes the
// rightmost column.
void TurnBytes(const unsigned char* from, qsizetype fromStride, int width, int height,
               unsigned char* to, qsizetype toStride);
