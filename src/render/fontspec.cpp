/*
 * Turns a point size into a QFont at whole pixels for a resolution. For example, 12 pt at 96 dpi
 * gives 12 * 96 / 72 = 16 pixels.
 */
#include "fontspec.h"

#include <cmath>

namespace {
constexpr double MaxPixelSize = 16384.0;

int PixelSize(double sizePt, const Resolution& resolution)
{
    return static_cast<int>(std::lround(sizePt * resolution.dotsPerInch / 72.0));
}
} // namespace

bool IsUsableFontSize(double sizePt, const Resolution& resolution)
{
    // NaN and infinity fail the check before any arithmetic.
    if (!std::isfinite(sizePt))
        return false;
    const double px = sizePt * resolution.dotsPerInch / 72.0;
    // At the lower bound, 0.5 px rounds up to 1 in PixelSize, so an accepted size never becomes 0
    // pixels.
    return px >= 0.5 && px <= MaxPixelSize;
}

QFont FontSpec::ToQFont(const Resolution& resolution) const
{
    QFont font(name);
    font.setPixelSize(PixelSize(sizePt, resolution));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeout);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
