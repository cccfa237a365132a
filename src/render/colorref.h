#pragma once

#include <QColor>
#include <QStringView>
#include <cstdint>
#include <optional>

// A 24-bit colour as the style files and the controls hold it: 0x00BBGGRR,
// red in the low byte.
using ColorRef = std::uint32_t;

constexpr ColorRef RgbColor(int red, int green, int blue)
{
    return static_cast<ColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr int RedOf(ColorRef c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(ColorRef c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

inline QColor ToQColor(ColorRef c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline ColorRef FromQColor(const QColor& c)
{
    return RgbColor(c.red(), c.green(), c.blue());
}
// The opaque 0xAARRGGBB pixel value of QImage for a colour.
inline QRgb ToOpaqueRgb(ColorRef c)
{
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// A colour written #RRGGBB, as the command line and the settings file write
// it, in either case; none for any other text.
std::optional<ColorRef> ColorFromHex(QStringView text);
// The colour written #rrggbb.
QString HexOf(ColorRef c);
