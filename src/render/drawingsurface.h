#pragma once

#include "colorref.h"
#include "fontrequest.h"
#include "resolution.h"
#include "softcomposite.h"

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

    // The resolution that sizes in millimetres and fonts in points convert
    // at from now on; the pixels stay as they are.
    void SetResolution(Resolution resolution) { resolution_ = resolution; }

    // Sets the background colour and clears the surface to it.
    void SetBackColor(ColorRef color);
    ColorRef BackColor() const { return backColor_; }
    // Fills the surface with its background; the text position returns to (0, 0).
    void Clear();

    // The inner pixel size follows the size in millimetres. A size under one
    // pixel or past the image limits is refused and the previous size stays;
    // one that cannot be allocated throws std::bad_alloc, the previous size
    // and pixels staying. Setting the size the surface already has keeps its
    // pixels; any other size shows only the background.
    bool SetSizeMm(double widthMm, double heightMm);
    QSizeF SizeMm() const;
    // Gives back the pixels' memory: the surface is one pixel, cleared.
    void Release();
    QSize InnerSizePx() const { return image_.size(); }

    // The font of printed text; the renderers set its parts one at a time.
    FontRequest& Font() { return font_; }
    void SetForeColor(ColorRef color) { foreColor_ = color; }
    void SetTextPosition(QPoint position) { textPosition_ = position; }

    // Draws the text block from the text position, antialiased, in the fore
    // colour; pixels between the glyphs keep what they had.
    void PrintBlock(const QString& text);
    // The same, drawing only inside the rectangle given.
    void PrintBlockWithin(const QString& text, const QRect& clip);

    // Lays beneath this layer's drawing a copy of it in the colour given, moved
    // by offset and cut to area: what printing the same drawing first, at that
    // offset, would have made on an empty layer.
    void CastShadow(QPoint offset, const QRect& area, ColorRef color);

    // Makes the whole of this picture at once, at the layer's size, from the
    // bottom up: the background colour given, which becomes its own; the
    // frame colour along every edge, frameBand pixels wide (none for 0); the
    // rim round the silhouette's drawing, when one is given, reaching 2 pixels
    // across and 2 down (the same pixels as 25 keyed copies of the silhouette
    // at the offsets -2..2) in the rim colour; and the layer, keyed, over it
    // all. When the picture's memory cannot be had it throws std::bad_alloc
    // before anything changes: the last picture stays as it was.
    void Compose(const DrawingSurface& layer, ColorRef backColor, ColorRef frameColor,
                 int frameBand, const DrawingSurface* silhouette, ColorRef rimColor,
                 int rimReach = 2);
    // Makes the whole of this picture, at the planes' size, from the parts'
    // coverage (see ComposeInkPlanes) over the background colour given and
    // the frame; as Compose, the last picture stays when memory is short.
    void ComposeInk(const InkPlanes& planes, ColorRef backColor, QRgb frameColor, int frameBand,
                    const InkColors& colors);

    // Moves this layer's coverage, as it lies or turned, into plane and
    // leaves the layer cleared; the rectangle of the plane its ink lies in.
    QRect MoveCoverageInto(CoverageTurn turn, std::vector<unsigned char>& plane);
    // Moves this layer's drawing, as it lies or turned, into planes made for
    // the look (see MakeInkPlanes), and leaves the layer cleared.
    void MoveIntoInkPlanes(CoverageTurn turn, const SoftLook& look, InkPlanes& planes,
                           const std::optional<QMargins>& growth);

    // Turns source a quarter turn clockwise onto this surface, which should be
    // the source's height wide and its width high, and leaves the source
    // cleared.
    void MoveQuarterTurnFrom(DrawingSurface& source);

    const QImage& Image() const;

private:
    void Print(const QString& text, const QRect* clip);
    // A cleared surface is filled only when something needs its pixels, and a
    // surface that holds nothing but its clear value is not filled again: a
    // large picture that is about to be drawn over whole costs no fill.
    void FillIfCleared() const;
    // Before drawing over part of the surface.
    void Touch()
    {
        FillIfCleared();
        contents_ = Contents::Drawn;
    }
    // Before drawing over the whole surface.
    void TouchWhole() { contents_ = Contents::Drawn; }
    // Before making the whole surface at that size, in that background
    // colour: the pixels are kept when the size is the same. Throws
    // std::bad_alloc, changing nothing, when no memory is to be had.
    void SizeToBeMadeWhole(QSize size, ColorRef backColor);

    // The stored value of a pixel drawn in a colour: transparent for the
    // background colour of a layer.
    QColor StoredColor(ColorRef color) const;
    QRgb ClearValue() const;
    // The picture says its resolution, as its files do.
    void TagResolution();

    Kind kind_;
    Resolution resolution_;
    mutable QImage image_;
    ColorRef backColor_;
    ColorRef foreColor_ = RgbColor(0, 0, 0);
    FontRequest font_;
    QPoint textPosition_;
    // What the pixels hold: drawing; nothing but ClearValue(); or, cleared but
    // not filled yet, whatever they held before.
    enum class Contents { Drawn, Clear, ClearUnfilled };
    mutable Contents contents_ = Contents::ClearUnfilled;
};
