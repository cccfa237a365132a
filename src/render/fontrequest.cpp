#include "fontrequest.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace
{
constexpr double MaxPixelSize = 16384.0;

// At a scale, the scale's times the size of 1x, so that every glyph and
// metric is as at 1x, only finer.
int PixelSize(double sizePt, const Resolution& resolution)
{
    return resolution.scale *
           static_cast<int>(std::lround(sizePt * resolution.OneX().dotsPerInch / 72.0));
}
} // namespace

bool IsSynthesisedBold(const QFont& font)
{
    if (!font.bold())
        return false;
    const QString family = QFontInfo(font).family();
    const QStringList styles = QFontDatabase::styles(family);
    return std::none_of(styles.begin(), styles.end(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

bool IsUsableFontSize(double sizePt, const Resolution& resolution)
{
    if (!std::isfinite(sizePt))
        return false;
    const double px = sizePt * resolution.dotsPerInch / 72.0;
    return px >= 0.5 && px <= MaxPixelSize;
}

QFont FontRequest::ToQFont(const Resolution& resolution) const
{
    QFont font(name);
    font.setPixelSize(PixelSize(sizePt, resolution));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeout);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The picture leaves the program, so its glyphs must not follow the
    // screen: left to the platform, the hinting is switched off on a scaled
    // screen and taken from the X resources (Xft.hintstyle) on X11. Light
    // hinting is what fontconfig gives an unscaled screen by default.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    if (IsSynthesisedBold(font)) {
        // The synthesised bold thickens each glyph by a 24th of the em (see
        // SetUpFonts and BoldStrikeOffsets). It must widen the advance as much, or bold text would
        // measure no wider and its glyphs would run into one another:
        // FreeType (Linux) leaves the advance as it was, Windows' engine
        // widens it by a pixel, and the spacing gives what the engine did not.
        QFont regular(font);
        regular.setBold(false);
        const double widened = QFontMetricsF(font).horizontalAdvance(u'M') -
                               QFontMetricsF(regular).horizontalAdvance(u'M');
        font.setLetterSpacing(QFont::AbsoluteSpacing,
                              std::max(0.0, font.pixelSize() / 24.0 - widened));
    }
    return font;
}
