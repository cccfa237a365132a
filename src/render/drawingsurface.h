#pragma once

#include "colorref.h"
#include "fontspec.h"
#include "resolution.h"

#include <QImage>
#include <QPoint>
#include <QSizeF>

// A picture that keeps its drawing: the operations the renderers need of the
// result picture and of the hidden work layers.
//
// An opaque surface (the result picture) holds colours. A layer holds colours
// with their coverage: where nothing is drawn it is transparent, and that
// transparency is its background colour. Keeping the coverage lets an
// antialiased glyph edge blend over whatever lies beneath it in a composite,
// instead of leaving a fringe of background colour there. Drawing in the
// background colour on a layer erases, so such a pixel stays transparent, as
// a pixel of exactly the background colour is in every composite.
class DrawingSurface
{
public:
    enum class Kind { Opaque, Layer };

    DrawingSurface(Kind kind, Resolution resolution, QSize sizePx, ColorRef backColor);

    // Sets the background colour and clears the surface to it.
    void SetBackColor(ColorRef color);
    ColorRef BackColor() const { return backColor_; }
    // Fills the surface with its background; the text position returns to (0, 0).
    void Clear();

    // The inner pixel size follows the size in millimetres. A size under one
    // pixel, past the image limits or that cannot be allocated is refused and
    // the previous size stays. Setting the size the surface already has keeps
    // its pixels; any other size shows only the background.
    bool SetSizeMm(double widthMm, double heightMm);
    QSizeF SizeMm() const;
    QSize InnerSizePx() const { return image_.size(); }

    // The font of printed text; the renderers set its parts one at a time.
    FontSpec& Font() { return font_; }
    void SetForeColor(ColorRef color) { foreColor_ = color; }
    void SetTextPosition(QPoint position) { textPosition_ = position; }

    // Draws the text block from the text position, antialiased, in the fore
    // colour; pixels between the glyphs keep what they had.
    void PrintBlock(const QString& text);
    // The same, drawing only inside the rectangle given.
    void PrintBlockWithin(const QString& text, const QRect& clip);

    // Copies the whole source, its background included, unscaled, with its
    // top-left corner at (x, y), rounded to whole pixels; what falls outside is
    // dropped. Both surfaces must share the background colour.
    void PaintSurface(const DrawingSurface& source, double x, double y);

    // An unfilled rectangle one pixel wide along columns x1, x2 and rows y1, y2.
    void DrawBox(int x1, int y1, int x2, int y2, ColorRef color);

    // Lays the rectangle (0, 0, sw, sh) of a layer onto (x, y, w, h) of this
    // surface, scaled when the sizes differ, skipping the layer's background.
    void BlitKeyed(int x, int y, int w, int h, const DrawingSurface& layer, int sw, int sh);

    // Every pixel within 2 across and 2 down of the silhouette's drawing, in
    // the colour given, laid over what this surface holds (the same as 25
    // keyed copies of the silhouette at the offsets -2..2); then the layer,
    // keyed, over that rim, as BlitKeyed lays a layer of this surface's size.
    // One pass over the picture for both.
    void StampOutlineUnder(const DrawingSurface& silhouette, ColorRef color,
                           const DrawingSurface& layer);

    // Turns source a quarter turn clockwise onto this surface, which should be
    // the source's height wide and its width high.
    void RotateQuarterTurnFrom(const DrawingSurface& source);

    const QImage& Image() const { return image_; }

private:
    void Print(const QString& text, const QRect* clip);
    // Every drawing calls this first; a surface known to hold only its clear
    // value is not filled again.
    void Touch() { blank_ = false; }

    // The stored value of a pixel drawn in a colour: transparent for the
    // background colour of a layer.
    QColor StoredColor(ColorRef color) const;
    QRgb ClearValue() const;

    Kind kind_;
    Resolution resolution_;
    QImage image_;
    ColorRef backColor_;
    ColorRef foreColor_ = RgbColor(0, 0, 0);
    FontSpec font_;
    QPoint textPosition_;
    bool blank_ = false; // holds nothing but ClearValue()
};
