#include "render/glyphcoverage.h"

#include <QGlyphRun>
#include <QSet>
#include <QTextLayout>

bool HasMissingGlyphs(const QString& text, const QFont& font)
{
    // Each character once: the cost follows the variety of the text, not its length.
    QSet<char32_t> seen;
    QString distinct;
    // Through UCS-4, a character outside the Basic Multilingual Plane is one value, so it is
    // counted once.
    for (const char32_t c : text.toUcs4()) {
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t' || seen.contains(c))
            continue;
        seen.insert(c);
        distinct += QString::fromUcs4(&c, 1);
    }
    if (distinct.isEmpty())
        return false;
    QTextLayout layout(distinct, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A line this wide never wraps, so one line holds every distinct character.
    line.setLineWidth(1e9);
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.contains(0u))
            return true;
    }
    return false;
}
