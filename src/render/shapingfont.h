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
// few fonts again and again. A font is used on the thread that made it: its
// engine is that thread's.
class ShapingFont : public std::enable_shared_from_this<ShapingFont>
{
public:
    // The font of a QFont, from this thread's cache.
    static std::shared_ptr<const ShapingFont> For(const QFont& font);

    explicit ShapingFont(const QFont& font);
    // A font the toolkit falls back to for the given one.
    ShapingFont(const QRawFont& raw, const QFont& requested);
    ~ShapingFont();
    ShapingFont(const ShapingFont&) = delete;
    ShapingFont& operator=(const ShapingFont&) = delete;

    const QRawFont& Raw() const { return raw_; }
    hb_font_t* Hb() const { return hbFont_; }

    // A glyph drawn upright in a colour and turned a quarter turn
    // counter-clockwise, as vertical writing lays it on its line. Its
    // top-left corner lies at offset from where the glyph's origin falls.
    // Drawing glyphs turned is slow (the glyph cache takes no turned text),
    // so each glyph is turned once and kept. A glyph set across a vertical
    // column in one em may be compressed across it: across < 1.
    struct TurnedGlyph {
        QImage image;
        QPoint offset;
    };
    TurnedGlyph Turned(quint32 glyph, QRgb color, double across = 1.0) const;

    // The font that draws the character: this one when it has it, else the
    // one the toolkit falls back to for this font, as horizontal text does;
    // this one again when no installed font has it (it shows a box).
    std::shared_ptr<const ShapingFont> Drawing(char32_t c) const;

private:
    // The fallback font for a character, or null when it is this one: the
    // font never holds itself, which would keep it alive for ever.
    std::shared_ptr<const ShapingFont> Fallback(char32_t c) const;

    QFont requested_;
    QRawFont raw_;
    hb_font_t* hbFont_ = nullptr;
    mutable std::mutex turnedLock_;
    mutable QHash<QPair<quint64, int>, TurnedGlyph> turned_;
    mutable std::mutex fallbackLock_;
    mutable QHash<char32_t, std::shared_ptr<const ShapingFont>> fallbackFor_;
    mutable QHash<QString, std::shared_ptr<const ShapingFont>> fallbacks_; // by font
};
