#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <memory>
#include <mutex>

struct hb_font_t;

// A font as HarfBuzz shapes it: built from the tables Qt already loaded, so no
// font file path is needed and Qt's own fonts and metrics stay in charge.
// Building one copies tables, so fonts are cached; a render asks for the same
// few fonts again and again.
class ShapingFont
{
public:
    // The font of a QFont, from the cache.
    static std::shared_ptr<const ShapingFont> For(const QFont& font);

    explicit ShapingFont(const QFont& font);
    ~ShapingFont();
    ShapingFont(const ShapingFont&) = delete;
    ShapingFont& operator=(const ShapingFont&) = delete;

    const QRawFont& Raw() const { return raw_; }
    hb_font_t* Hb() const { return hbFont_; }

    // A glyph drawn upright in a colour and turned a quarter turn
    // counter-clockwise, as vertical writing lays it on its line. Its
    // top-left corner lies at offset from where the glyph's origin falls.
    // Drawing glyphs turned is slow (the glyph cache takes no turned text),
    // so each glyph is turned once and kept.
    struct TurnedGlyph {
        QImage image;
        QPoint offset;
    };
    TurnedGlyph Turned(quint32 glyph, QRgb color) const;

private:
    QRawFont raw_;
    hb_font_t* hbFont_ = nullptr;
    mutable std::mutex turnedLock_;
    mutable QHash<quint64, TurnedGlyph> turned_;
};
