#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRgb>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;

// The vertical variant of a font, which a name beginning with "@" asks for.
// On one horizontal line it draws each character as it must look once the
// whole block is turned a quarter turn clockwise: characters that stand
// upright in vertical writing (kana, kanji, full-width forms) lie turned a
// quarter turn counter-clockwise, in their vertical forms; Latin letters and
// digits stay as they are, so that they lie sideways after the turn. The line
// height is the font's own.
//
// Orientation follows Unicode's Vertical_Orientation (from ICU) and the
// 'vert' and 'vrt2' substitutions (through HarfBuzz) of the font that draws
// each character: a character the font lacks is drawn by the fallback font
// the toolkit gives it in horizontal text, shaped with that font's own forms.

// One stretch of a line in one orientation.
class ShapingFont;

// One stretch of a line in one orientation and, upright, one font.
struct VerticalRun {
    bool upright = false;
    double start = 0; // pen position along the line, pixels
    double advance = 0;
    QString text;                            // sideways runs are drawn as ordinary text
    QGlyphRun glyphs;                        // upright runs: positions in the column's own frame
    std::shared_ptr<const ShapingFont> font; // upright runs: the font that draws them
    double across = 1.0; // upright runs: how much the glyphs are compressed across the column
};

struct VerticalLine {
    std::vector<VerticalRun> runs;
    double advance = 0;
};

// Lays out one line in the vertical variant of font, whose line height is
// lineHeight pixels. Runs of 1 to uprightDigits half-width digits, and the
// pairs !! !? ?! ??, stand across the column in one em (none for 0).
VerticalLine LayOutVerticalLine(const QString& line, const QFont& font, int lineHeight,
                                int uprightDigits = 0);

// Turns, ahead of drawing, the upright glyphs of the line in the ink given,
// so that drawing it only finds them in the font's cache.
void TurnVerticalLineGlyphs(const VerticalLine& line, QRgb ink);

// Draws a laid-out line whose top-left corner on the unturned line is origin.
// The font's underline and strikeout are drawn by hand along the line.
void DrawVerticalLine(QPainter& painter, const VerticalLine& line, const QFont& font,
                      QPointF origin, int lineHeight, int ascent);
