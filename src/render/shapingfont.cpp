/*
 * Builds HarfBuzz fonts over the tables Qt's raw font already holds, and keeps three caches around
 * them. For maps a QFont to a shared ShapingFont through a short per-thread list kept in order of
 * use. The constructor gives HarfBuzz a face whose table callback copies each table out of raw_.
 * Drawing tries this font's own character map first and only then asks Fallback, which lays the
 * character out with Qt and shares one ShapingFont per fallback raw font. Turned draws a glyph,
 * rotates it and keeps it; each per-object cache has its own mutex.
 */
#include "shapingfont.h"

#include <QByteArray>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <hb-ot.h>
#include <hb.h>
#include <list>
#include <mutex>
#include <new>

namespace
{
// The tag is spelled out high byte first, as the name fontTable takes; the table's bytes are
// copied into a heap QByteArray that the blob owns and deletes when HarfBuzz releases it, and an
// empty table yields null.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    const auto* raw = static_cast<const QRawFont*>(userData);
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
    auto* table = new QByteArray(raw->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()),
                          HB_MEMORY_MODE_READONLY, table,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

// The key joins QFont::key() with the letter spacing, so fonts whose spacing differs never share
// an entry.
QString CacheKey(const QFont& font)
{
    return font.key() + QString::number(font.letterSpacing());
}

// How many fonts each thread's cache keeps before the least recently used is dropped.
constexpr std::size_t CacheSize = 8;
} // namespace

ShapingFont::ShapingFont(const QFont& font) : ShapingFont(QRawFont::fromFont(font), font) {}

ShapingFont::ShapingFont(const QRawFont& raw, const QFont& requested)
    : requested_(requested), raw_(raw)
{
    // The face reads tables through raw_, which lives as long as this object.
    hb_face_t* face = hb_face_create_for_tables(ReferenceTable, &raw_, nullptr);
    // The font takes its own reference to the face, so releasing the local handle at once leaves
    // the face alive as long as hbFont_.
    hbFont_ = hb_font_create(face);
    hb_face_destroy(face);
    hb_ot_font_set_funcs(hbFont_);
    // The scale is the pixel size in 64ths, so shaped advances come out in 64ths of a pixel: 16 px
    // gives 1024.
    const int scale = static_cast<int>(raw_.pixelSize() * 64);
    hb_font_set_scale(hbFont_, scale, scale);
}

ShapingFont::~ShapingFont()
{
    hb_font_destroy(hbFont_);
}

ShapingFont::TurnedGlyph ShapingFont::Turned(quint32 glyph, QRgb color, double across) const
{
    // The glyph fills the key's high 32 bits and the colour its low ones; across is kept in
    // 65536ths, so 0.5 becomes 32768.
    const QPair<quint64, int> key{(quint64(glyph) << 32) | color,
                                  static_cast<int>(std::lround(across * 65536))};
    // The lock spans lookup, drawing and insertion, so other turned lookups on this font wait
    // while a glyph is drawn.
    const std::lock_guard guard(turnedLock_);
    if (const auto found = turned_.constFind(key); found != turned_.cend())
        return *found;
    // Room around the outline for a synthesised bold's thickening and an
    // oblique's slant, which the outline's box does not show.
    const int pad = 2 + static_cast<int>(raw_.pixelSize() / 4);
    const QRectF unscaled = raw_.boundingRect(glyph);
    // Only the horizontal extent is scaled, as the painter below squeezes x alone.
    const QRectF box(unscaled.left() * across, unscaled.top(), unscaled.width() * across,
                     unscaled.height());
    const int left = static_cast<int>(std::floor(box.left())) - pad;
    const int top = static_cast<int>(std::floor(box.top())) - pad;
    const int width = static_cast<int>(std::ceil(box.right())) + pad - left;
    const int height = static_cast<int>(std::ceil(box.bottom())) + pad - top;
    QImage upright(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    if (upright.isNull())
        throw std::bad_alloc();
    upright.fill(Qt::transparent);
    QPainter painter(&upright);
    painter.setPen(QColor::fromRgba(color));
    if (across != 1.0)
        painter.scale(across, 1.0);
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes({glyph});
    // The position is in the painter's scaled coordinates, hence -left / across: once scaled, the
    // origin lands at (-left, -top), putting the padded box's corner at pixel (0, 0).
    run.setPositions({QPointF(-left / across, -top)});
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.end();
    // Turned counter-clockwise, the box's top edge becomes its left edge and
    // its right edge its top.
    TurnedGlyph turned{upright.transformed(QTransform().rotate(-90)),
                       QPoint(top, -(left + upright.width()))};
    // A quarter turn counter-clockwise maps (x, y) to (y, -x); the turned image's top-left is the
    // upright box's top-right, (left + width, top), which lands at (top, -(left + width)).
    if (turned.image.isNull())
        throw std::bad_alloc();
    // Past 4096 kept glyphs the whole cache is dropped at once, which bounds its memory.
    if (turned_.size() > 4096)
        turned_.clear();
    turned_.insert(key, turned);
    return turned;
}

std::shared_ptr<const ShapingFont> ShapingFont::Drawing(char32_t c) const
{
    hb_codepoint_t glyph = 0;
    // A glyph in this font's own character map needs no fallback and takes no lock.
    if (hb_font_get_nominal_glyph(hbFont_, c, &glyph))
        return shared_from_this();
    // The lock also covers fallbacks_, which Fallback touches while it is held.
    const std::lock_guard guard(fallbackLock_);
    auto known = fallbackFor_.find(c);
    // Every character's answer, null included, is remembered, so Fallback's layout runs at most
    // once per character.
    if (known == fallbackFor_.end())
        known = fallbackFor_.insert(c, Fallback(c));
    return *known ? *known : shared_from_this();
}

std::shared_ptr<const ShapingFont> ShapingFont::Fallback(char32_t c) const
{
    // The toolkit's own choice: the font its text layout gives the character.
    QTextLayout layout(QString::fromUcs4(&c, 1), requested_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // No run, or glyph 0, means no installed font has the character, and the caller keeps this
    // font.
    if (runs.isEmpty() || runs.front().glyphIndexes().value(0) == 0)
        return nullptr;
    const QRawFont raw = runs.front().rawFont();
    // Fonts are shared by family, style, pixel size and weight, so characters that fall back to
    // the same font reuse one ShapingFont and its copied tables.
    const QString key = raw.familyName() + u'/' + raw.styleName() + u'/' +
                        QString::number(raw.pixelSize()) + u'/' + QString::number(raw.weight());
    auto known = fallbacks_.find(key);
    if (known == fallbacks_.end())
        known = fallbacks_.insert(key, std::make_shared<const ShapingFont>(raw, requested_));
    return *known;
}

std::shared_ptr<const ShapingFont> ShapingFont::For(const QFont& font)
{
    // Most recently used first, a cache for each thread: a font's engine, whose
    // tables HarfBuzz reads as it shapes, belongs to the thread that made it,
    // and a batch draws on several threads at once.
    thread_local std::list<std::pair<QString, std::shared_ptr<const ShapingFont>>> cache;
    const QString key = CacheKey(font);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            // A hit is spliced to the front without copying, keeping the list in order of use.
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    cache.emplace_front(key, std::make_shared<const ShapingFont>(font));
    // Fonts dropped here live on wherever their shared pointers are still held.
    if (cache.size() > CacheSize)
        cache.pop_back();
    return cache.front().second;
}
