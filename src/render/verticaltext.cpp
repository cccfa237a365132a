#include "verticaltext.h"

#include "shapingfont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <hb.h>
#include <memory>
#include <unicode/uchar.h>

namespace
{
enum class Orientation {
    Sideways,
    Upright,
    // Upright only where the font has a vertical form for it (brackets, the
    // long-vowel mark, dashes); without one the character lies sideways.
    UprightInVerticalForm,
};

Orientation OrientationOf(char32_t c)
{
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_VERTICAL_ORIENTATION)) {
    case U_VO_UPRIGHT:
    case U_VO_TRANSFORMED_UPRIGHT:
        return Orientation::Upright;
    case U_VO_TRANSFORMED_ROTATED:
        return Orientation::UprightInVerticalForm;
    default:
        return Orientation::Sideways;
    }
}

// Marks and selectors belong to the character before them.
bool JoinsPrevious(char32_t c)
{
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR);
}

using Buffer = std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)>;

Buffer ShapeTopToBottom(const ShapingFont& font, const QString& text, qsizetype start,
                        qsizetype length)
{
    Buffer buffer(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), static_cast<unsigned>(start),
                        static_cast<int>(length));
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer.get(), hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer.get());
    static const hb_feature_t features[] = {
        {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(font.Hb(), buffer.get(), features, 2);
    return buffer;
}

bool HasVerticalForm(const ShapingFont& font, char32_t c)
{
    hb_codepoint_t nominal = 0;
    if (!hb_font_get_nominal_glyph(font.Hb(), c, &nominal))
        return false;
    const QString text = QString::fromUcs4(&c, 1);
    const Buffer shaped = ShapeTopToBottom(font, text, 0, text.size());
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(shaped.get(), &count);
    return count == 1 && info[0].codepoint != nominal;
}

struct Segment {
    bool upright;
    qsizetype start;
    qsizetype length;
    std::shared_ptr<const ShapingFont> font; // upright segments only
    bool across = false;                     // set across the column in one em
};

bool IsHalfWidthDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsExclamationOrQuestion(QChar c)
{
    return c == u'!' || c == u'?';
}

// The length of the run beginning at i that stands across the column: a whole
// run of 1 to uprightDigits half-width digits, or of two marks of !?; else 0.
qsizetype AcrossRunAt(const QString& line, qsizetype i, int uprightDigits)
{
    if (uprightDigits <= 0)
        return 0;
    for (const auto belongs : {IsHalfWidthDigit, IsExclamationOrQuestion}) {
        if (!belongs(line[i]) || (i > 0 && belongs(line[i - 1])))
            continue;
        qsizetype end = i;
        while (end < line.size() && belongs(line[end]))
            ++end;
        const qsizetype longest = belongs == IsHalfWidthDigit ? uprightDigits : 2;
        const qsizetype length = end - i;
        const bool whole = belongs == IsHalfWidthDigit ? length <= longest : length == longest;
        return whole ? length : 0;
    }
    return 0;
}

// Splits where the orientation or, upright, the drawing font changes, and
// round every run that stands across.
std::vector<Segment> SplitByOrientationAndFont(const QString& line, const ShapingFont& requested,
                                               int uprightDigits)
{
    std::vector<Segment> segments;
    QHash<char32_t, bool> verticalForms;
    for (qsizetype i = 0; i < line.size();) {
        if (const qsizetype across = AcrossRunAt(line, i, uprightDigits)) {
            segments.push_back({true, i, across, requested.Drawing(line[i].unicode()), true});
            i += across;
            continue;
        }
        char32_t c = line[i].unicode();
        qsizetype width = 1;
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            width = 2;
        }
        const Orientation orientation = OrientationOf(c);
        std::shared_ptr<const ShapingFont> font;
        if (orientation != Orientation::Sideways)
            font = requested.Drawing(c);
        bool upright = orientation == Orientation::Upright;
        if (orientation == Orientation::UprightInVerticalForm) {
            auto known = verticalForms.find(c);
            if (known == verticalForms.end())
                known = verticalForms.insert(c, HasVerticalForm(*font, c));
            upright = *known;
        }
        if (!upright)
            font = nullptr;
        // A mark after a run set across the column is part of that run too.
        if (!segments.empty() &&
            (JoinsPrevious(c) || (!segments.back().across && segments.back().upright == upright &&
                                  segments.back().font == font)))
            segments.back().length += width;
        else
            segments.push_back({upright, i, width, std::move(font)});
        i += width;
    }
    return segments;
}

QFont WithoutDecorations(QFont font)
{
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Glyph positions in the column's own frame: x across the column, y down it,
// with the pen starting at 0.
VerticalRun LayOutUprightRun(const QString& line, const Segment& segment, double letterSpacing,
                             int lineHeight)
{
    const ShapingFont& font = *segment.font;
    const Buffer shaped = ShapeTopToBottom(font, line, segment.start, segment.length);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(shaped.get(), &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(shaped.get(), &count);
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(count);
    positions.reserve(count);
    const double centre = lineHeight / 2.0;
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        indexes.append(info[i].codepoint);
        positions.append({centre + position[i].x_offset / 64.0, pen - position[i].y_offset / 64.0});
        pen += -position[i].y_advance / 64.0 + letterSpacing;
    }
    VerticalRun run;
    run.upright = true;
    run.advance = pen;
    run.glyphs.setRawFont(font.Raw());
    run.glyphs.setGlyphIndexes(indexes);
    run.glyphs.setPositions(positions);
    run.font = segment.font;
    return run;
}

// A run set across the column, as horizontal text, in one em along it:
// centred on the column's axis, with the font's ascent and descent centred in
// the em, and compressed across when much wider than the em.
VerticalRun LayOutAcrossRun(const QString& line, const Segment& segment, double em, int lineHeight)
{
    const ShapingFont& font = *segment.font;
    Buffer shaped(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf16(shaped.get(), reinterpret_cast<const uint16_t*>(line.utf16()),
                        static_cast<int>(line.size()), static_cast<unsigned>(segment.start),
                        static_cast<int>(segment.length));
    hb_buffer_set_direction(shaped.get(), HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(shaped.get());
    hb_shape(font.Hb(), shaped.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(shaped.get(), &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(shaped.get(), &count);
    double width = 0;
    for (unsigned i = 0; i < count; ++i)
        width += position[i].x_advance / 64.0;
    VerticalRun run;
    run.upright = true;
    run.advance = em;
    // As browsers set it, a run up to a tenth wider than the em stands as it
    // is, and a wider one is compressed to that width: the column's width is
    // its line height, which holds it either way.
    const double widest = 1.1 * em;
    run.across = width > widest ? widest / width : 1.0;
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font.Hb(), &extents);
    const double ascent = extents.ascender / 64.0;
    const double descent = -extents.descender / 64.0;
    const double baseline = (em - (ascent + descent)) / 2 + ascent;
    double pen = lineHeight / 2.0 - width * run.across / 2;
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (unsigned i = 0; i < count; ++i) {
        indexes.append(info[i].codepoint);
        positions.append({pen + position[i].x_offset / 64.0 * run.across,
                          baseline - position[i].y_offset / 64.0});
        pen += position[i].x_advance / 64.0 * run.across;
    }
    run.glyphs.setRawFont(font.Raw());
    run.glyphs.setGlyphIndexes(indexes);
    run.glyphs.setPositions(positions);
    run.font = segment.font;
    return run;
}
} // namespace

VerticalLine LayOutVerticalLine(const QString& line, const QFont& font, int lineHeight,
                                int uprightDigits)
{
    VerticalLine laidOut;
    if (line.isEmpty())
        return laidOut;
    const QFont plain = WithoutDecorations(font);
    const std::shared_ptr<const ShapingFont> shaping = ShapingFont::For(plain);
    const QFontMetricsF metrics(plain);
    const double letterSpacing =
        font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0.0;
    for (const Segment& segment : SplitByOrientationAndFont(line, *shaping, uprightDigits)) {
        VerticalRun run;
        if (segment.across) {
            run = LayOutAcrossRun(line, segment, shaping->Raw().pixelSize(), lineHeight);
        } else if (segment.upright) {
            run = LayOutUprightRun(line, segment, letterSpacing, lineHeight);
        } else {
            run.text = line.mid(segment.start, segment.length);
            run.advance = metrics.horizontalAdvance(run.text);
        }
        run.start = laidOut.advance;
        laidOut.advance += run.advance;
        laidOut.runs.push_back(std::move(run));
    }
    return laidOut;
}

void TurnVerticalLineGlyphs(const VerticalLine& line, QRgb ink)
{
    for (const VerticalRun& run : line.runs)
        if (run.upright)
            for (const quint32 glyph : run.glyphs.glyphIndexes())
                run.font->Turned(glyph, ink, run.across);
}

void DrawVerticalLine(QPainter& painter, const VerticalLine& line, const QFont& font,
                      QPointF origin, int lineHeight, int ascent)
{
    const QFont plain = WithoutDecorations(font);
    painter.setFont(plain);
    const QColor ink = painter.pen().color();
    for (const VerticalRun& run : line.runs) {
        if (!run.upright) {
            painter.drawText(QPointF(origin.x() + run.start, origin.y() + ascent), run.text);
            continue;
        }
        // The column's frame turned a quarter turn counter-clockwise onto the
        // line: down the column is along the line, across it is up the line.
        const QList<quint32> glyphs = run.glyphs.glyphIndexes();
        const QList<QPointF> positions = run.glyphs.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const ShapingFont::TurnedGlyph turned =
                run.font->Turned(glyphs[i], ink.rgba(), run.across);
            const QPoint onLine(
                static_cast<int>(std::lround(origin.x() + run.start + positions[i].y())),
                static_cast<int>(std::lround(origin.y() + lineHeight - positions[i].x())));
            painter.drawImage(onLine + turned.offset, turned.image);
        }
    }
    const QFontMetricsF metrics(plain);
    const double thickness = std::max(1.0, std::round(metrics.lineWidth()));
    const auto rule = [&](double offsetBelowBaseline) {
        const double top = std::round(origin.y() + ascent + offsetBelowBaseline);
        painter.fillRect(QRectF(origin.x(), top, line.advance, thickness), ink);
    };
    if (font.underline())
        rule(metrics.underlinePos());
    if (font.strikeOut())
        rule(-metrics.strikeOutPos());
}
