#include "planes.h"

#include "bands.h"

#include <algorithm>
#include <cstring>

// The plane, of size's rows, laid where it lies on a larger canvas with its
// top-left corner at origin. The rows are moved from the last up, so that
// none is overwritten before it has moved.
void PlaceOnCanvas(Plane& plane, QSize size, QSize canvas, QPoint origin)
{
    if (canvas == size)
        return;
    const std::size_t w = static_cast<std::size_t>(size.width());
    const std::size_t cw = static_cast<std::size_t>(canvas.width());
    plane.resize(cw * static_cast<std::size_t>(canvas.height()));
    unsigned char* const pixels = plane.data();
    for (int y = size.height() - 1; y >= 0; --y)
        std::memmove(pixels + (y + origin.y()) * cw + origin.x(), pixels + y * w, w);
    const std::size_t above = static_cast<std::size_t>(origin.y()) * cw;
    const std::size_t below = (origin.y() + static_cast<std::size_t>(size.height())) * cw;
    std::memset(pixels, 0, above);
    std::memset(pixels + below, 0, plane.size() - below);
    for (std::size_t at = above; at < below; at += cw) {
        std::memset(pixels + at, 0, origin.x());
        std::memset(pixels + at + origin.x() + w, 0, cw - w - origin.x());
    }
}

// The plane moved by offset into moved; what moves past the edge is dropped.
// Each row is written once, two bands at once.
void MoveInto(const Plane& plane, QSize size, QPoint offset, Plane& moved)
{
    moved.resize(plane.size());
    const int w = size.width();
    const int h = size.height();
    const int first = std::clamp(offset.x(), 0, w);
    const int end = std::clamp(w + offset.x(), first, w);
    InBands(h, static_cast<qsizetype>(plane.size()), 1, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            unsigned char* out = moved.data() + static_cast<std::size_t>(y) * w;
            const int from = y - offset.y();
            if (from < 0 || from >= h) {
                std::memset(out, 0, static_cast<std::size_t>(w));
                continue;
            }
            std::memset(out, 0, static_cast<std::size_t>(first));
            if (end > first)
                std::memcpy(out + first,
                            plane.data() + static_cast<std::size_t>(from) * w + first - offset.x(),
                            static_cast<std::size_t>(end - first));
            std::memset(out + end, 0, static_cast<std::size_t>(w - end));
        }
    });
}

// The largest of the planes' coverages at each pixel, into out: two bands
// of rows at once.
void MaximumOf(std::initializer_list<const Plane*> planes, Plane& out)
{
    const Plane& first = **planes.begin();
    out.resize(first.size());
    const auto bytes = static_cast<qsizetype>(first.size());
    InBands(1024, bytes, 1, [&](int from, int to) {
        const std::size_t begin = first.size() * from / 1024;
        const std::size_t end = first.size() * to / 1024;
        unsigned char* const o = out.data();
        std::copy(first.data() + begin, first.data() + end, o + begin);
        for (auto plane = planes.begin() + 1; plane != planes.end(); ++plane) {
            const unsigned char* const p = (*plane)->data();
            for (std::size_t i = begin; i < end; ++i)
                o[i] = std::max(o[i], p[i]);
        }
    });
}

void Blend(Plane& a, const Plane& b, int weight)
{
    const auto own = static_cast<unsigned>(256 - weight);
    const auto other = static_cast<unsigned>(weight);
    unsigned char* const out = a.data();
    const unsigned char* const in = b.data();
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<unsigned char>((out[i] * own + in[i] * other + 128) >> 8);
}
