#pragma once

#include "resolution.h"

#include <QFont>
#include <QString>

// A font as the renderers ask for it: the parts they set one at a time on the
// measuring labels and the drawing surfaces.
struct FontRequest {
    QString name;
    double sizePt = 12.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // In vertical writing, runs of up to this many half-width digits stand
    // across the column (0: none).
    int uprightDigits = 0;

    // The font at a whole pixel height, as the display would make it.
    QFont ToQFont(const Resolution& resolution) const;
};

// A point size the platform can make a font of; others are refused and leave
// the previous size in effect.
bool IsUsableFontSize(double sizePt, const Resolution& resolution);

// Whether the font is bold in a family without a bold face, whose bold the
// font engine synthesises by thickening the regular glyphs.
bool IsSynthesisedBold(const QFont& font);
