#pragma once

#include <QRgb>
#include <array>

// x * a / 255 on each of the four 8-bit channels of a pixel at once, rounded
// as QPainter rounds its blends.
inline quint32 ByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// A premultiplied pixel laid over another, as QPainter's SourceOver lays it.
inline quint32 Over(quint32 top, quint32 beneath)
{
    return top + ByteMul(beneath, 255 - (top >> 24));
}

// An opaque colour at every coverage, premultiplied.
inline std::array<quint32, 256> TintTable(QRgb color)
{
    std::array<quint32, 256> tint{};
    for (int a = 0; a < 256; ++a)
        tint[static_cast<std::size_t>(a)] =
            qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), a));
    return tint;
}
