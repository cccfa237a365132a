#pragma once

#include "fontrequest.h"
#include "verticaltext.h"

#include <QFont>
#include <QSize>
#include <QStringList>

// A multi-line block as both the measuring label and PrintBlock see it: the
// lines one under the other, one line height apart, each starting at the left.
// Measuring and printing share this one layout, so the layers, which are sized
// from the measurement, never cut off what is printed in them.
//
// A font name beginning with "@" lays the lines out in the vertical variant of
// the font named after the "@" (see verticaltext.h).
struct TextBlockLayout {
    QFont font;
    QStringList lines;
    std::vector<VerticalLine> verticalLines; // one per line in the vertical variant, else empty
    int lineHeight = 0;                      // pixels from one line's top to the next
    int ascent = 0;                          // pixels from a line's top to its baseline
    int width = 0; // the widest line's advance in whole pixels, at least 1

    QSize SizePx() const { return {width, lineHeight * static_cast<int>(lines.size())}; }
    bool IsVertical() const { return !verticalLines.empty(); }
};

// Whether a font name asks for the vertical variant, and the name of the font
// it is the variant of.
bool IsVerticalFontName(const QString& name);
QString BaseFontName(const QString& name);

// Splits at CR LF; a lone CR or LF breaks a line as well. An empty text is one
// empty line, and a trailing break adds an empty last line.
QStringList SplitLines(const QString& text);
// The number of lines SplitLines gives, without splitting.
qsizetype LineCountOf(const QString& text);

TextBlockLayout LayOutBlock(const QString& text, const FontRequest& requested,
                            const Resolution& resolution);

// The height of one line of the font in pixels, in regular weight and upright.
int LineHeightOf(const QString& fontName, double sizePt, const Resolution& resolution);
