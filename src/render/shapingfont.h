#pragma once

#include <QFont>
#include <QRawFont>
#include <memory>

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

private:
    QRawFont raw_;
    hb_font_t* hbFont_ = nullptr;
};
