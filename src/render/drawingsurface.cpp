/*
 * Keeps one premultiplied ARGB32 image with a deferred clear. Clear, resizing and the moves only
 * change contents_, and FillIfCleared writes ClearValue() into the pixels just before something
 * reads them or draws over part of them. Partial drawing goes through Touch, which fills first.
 * Compose, ComposeInk and a full quarter turn go through TouchWhole and skip the fill. Printing
 * lays the text out once, then draws it line by line, through one painter or through two band
 * painters over the same pixel buffer.
 */
#include "drawingsurface.h"

#include "bands.h"
#include "boldstrikes.h"
#include "castshadow.h"
#include "composite.h"
#include "headroom.h"
#include "imagelimits.h"
#include "quarterturn.h"
#include "textblock.h"
#include "verticaltext.h"

#include <QPainter>
#include <cmath>
#include <new>

namespace
{
constexpr QImage::Format SurfaceFormat = QImage::Format_ARGB32_Premultiplied;

// The toolkit answers a failed allocation with a null image.
QImage NewImage(QSize size)
{
    // The old image_ is replaced only after this succeeds, so a throw leaves the previous pixels
    // and size in place.
    QImage image(size, SurfaceFormat);
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}
} // namespace

DrawingSurface::DrawingSurface(Kind kind, Resolution resolution, QSize sizePx, ColorRef backColor)
    : kind_(kind), resolution_(resolution), backColor_(backColor)
{
    image_ = NewImage(sizePx);
}

QRgb DrawingSurface::ClearValue() const
{
    // An opaque surface clears to its background colour with full alpha; a layer clears to fully
    // transparent black.
    return kind_ == Kind::Layer ? qRgba(0, 0, 0, 0) : ToOpaqueRgb(backColor_);
}

QColor DrawingSurface::StoredColor(ColorRef color) const
{
    // On a layer the background colour maps to alpha 0, which Print takes as erasing and
    // CastShadow as a no-op.
    if (kind_ == Kind::Layer && color == backColor_)
        return Qt::transparent;
    return ToQColor(color);
}

void DrawingSurface::SetBackColor(ColorRef color)
{
    // A layer's clear value is transparent whatever its background colour.
    if (kind_ == Kind::Opaque && color != backColor_)
        contents_ = Contents::ClearUnfilled;
    backColor_ = color;
    Clear();
}

void DrawingSurface::Clear()
{
    // A surface already marked Clear or ClearUnfilled keeps its mark, so clearing twice costs no
    // second fill.
    if (contents_ == Contents::Drawn)
        contents_ = Contents::ClearUnfilled;
    textPosition_ = QPoint(0, 0);
}

void DrawingSurface::FillIfCleared() const
{
    if (contents_ != Contents::ClearUnfilled)
        return;
    image_.fill(ClearValue());
    contents_ = Contents::Clear;
}

const QImage& DrawingSurface::Image() const
{
    FillIfCleared();
    return image_;
}

bool DrawingSurface::SetSizeMm(double widthMm, double heightMm)
{
    // The sizes stay 64-bit until checked against the limits, so a huge millimetre size is refused
    // instead of wrapping when narrowed to int.
    const long long width = resolution_.MmToPx(widthMm);
    const long long height = resolution_.MmToPx(heightMm);
    if (width < 1 || height < 1 || ImageLimits::TooLarge(width, height))
        return false;
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size == image_.size())
        return true;
    // Filled only when something needs its pixels: a surface about to be
    // drawn over whole is not filled first.
    image_ = NewImage(size);
    contents_ = Contents::ClearUnfilled;
    return true;
}

void DrawingSurface::Release()
{
    // The old buffer is freed before the one-pixel image is allocated, so both are never held at
    // once.
    image_ = QImage();
    image_ = NewImage({1, 1});
    contents_ = Contents::ClearUnfilled;
    textPosition_ = QPoint(0, 0);
}

QSizeF DrawingSurface::SizeMm() const
{
    return {resolution_.PxToMm(image_.width()), resolution_.PxToMm(image_.height())};
}

void DrawingSurface::PrintBlock(const QString& text)
{
    Print(text, nullptr);
}

void DrawingSurface::PrintBlockWithin(const QString& text, const QRect& clip)
{
    Print(text, &clip);
}

void DrawingSurface::Print(const QString& text, const QRect* clip)
{
    Touch();
    const TextBlockLayout layout = LayOutBlock(text, font_, resolution_);
    const QColor color = StoredColor(foreColor_);
    // Alpha 0 means drawing in a layer's background colour; the glyphs are then drawn in opaque
    // black with DestinationOut, which removes coverage where they fall.
    const bool erasing = color.alpha() == 0;
    const QColor ink = erasing ? QColor(Qt::black) : color;
    const int lineHeight = std::max(1, layout.lineHeight);
    const int height = image_.height();
    // Lines wholly outside the picture are not drawn at all, so a long text
    // costs only what shows.
    const int firstVisible = std::max(0, -textPosition_.y() / lineHeight - 1);
    const auto lineTop = [&](qsizetype i) {
        return textPosition_.y() + static_cast<int>(i) * layout.lineHeight;
    };
    // A large picture is drawn in two bands at once. Each band's painter
    // draws, in order, every line that may reach into its rows, clipped to
    // them: each pixel is drawn by one painter, as one painter alone would
    // draw it. The vertical glyphs are turned first, on this thread.
    const int split = BandSplit(height, image_.sizeInBytes(), 1);
    // Two bands mean two painters drawing glyphs at the same time, so twice the headroom is asked
    // for.
    RequireHeadroom(GlyphDrawingHeadroom(layout.font.pixelSize()) * (split > 0 ? 2 : 1));
    constexpr int Overhang = 2; // lines a glyph may reach past its own
    const std::vector<QPoint> strikes = BoldStrikeOffsets(layout.font);
    if (split > 0 && layout.IsVertical())
        for (qsizetype i = firstVisible; i < layout.lines.size() && lineTop(i) < height; ++i)
            TurnVerticalLineGlyphs(layout.verticalLines[static_cast<std::size_t>(i)], ink.rgba());
    // The pointer is taken once, here, so the band threads only wrap the existing buffer in views.
    uchar* const pixels = image_.bits();
    RunBands(height, split, [&](int first, int end) {
        QImage view(pixels, image_.width(), height, image_.bytesPerLine(), image_.format());
        // The view reports the same resolution as the surface.
        view.setDotsPerMeterX(image_.dotsPerMeterX());
        view.setDotsPerMeterY(image_.dotsPerMeterY());
        QPainter painter(&view);
        if (split > 0) {
            const QRect band(0, first, image_.width(), end - first);
            painter.setClipRect(clip ? clip->intersected(band) : band);
        } else if (clip) {
            painter.setClipRect(*clip);
        }
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(layout.font);
        if (erasing)
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(ink);
        const int last = std::min(height, end + Overhang * lineHeight);
        for (qsizetype i =
                 std::max(firstVisible, (first - textPosition_.y()) / lineHeight - Overhang);
             i < layout.lines.size(); ++i) {
            const int top = lineTop(i);
            if (top >= last)
                break;
            // Every line is drawn once per bold strike offset, and the offsets thicken the glyphs.
            for (const QPoint strike : strikes) {
                const QPointF origin(textPosition_.x() + strike.x(), top + strike.y());
                if (layout.IsVertical())
                    DrawVerticalLine(painter, layout.verticalLines[static_cast<std::size_t>(i)],
                                     layout.font, origin, layout.lineHeight, layout.ascent);
                else
                    painter.drawText(origin + QPointF(0, layout.ascent), layout.lines[i]);
            }
        }
    });
}

void DrawingSurface::CastShadow(QPoint offset, const QRect& area, ColorRef color)
{
    // Printed in the background colour, the shadow would have erased nothing
    // on the empty layer.
    if (StoredColor(color).alpha() == 0)
        return;
    Touch();
    ::CastShadow(image_, offset, area, ToOpaqueRgb(color));
}

void DrawingSurface::Compose(const DrawingSurface& layer, ColorRef backColor, ColorRef frameColor,
                             int frameBand, const DrawingSurface* silhouette, ColorRef rimColor,
                             int rimReach)
{
    // This may throw before any state changes, which keeps the last picture.
    SizeToBeMadeWhole(layer.image_.size(), backColor);
    const Backdrop backdrop{ToOpaqueRgb(backColor_), ToOpaqueRgb(frameColor), frameBand};
    // Image() fills a cleared but unfilled silhouette or layer, so their stale pixels are never
    // composed.
    ComposePicture(image_, backdrop, silhouette ? &silhouette->Image() : nullptr,
                   ToOpaqueRgb(rimColor), layer.Image(), rimReach);
    TagResolution();
}

void DrawingSurface::ComposeInk(const InkPlanes& planes, ColorRef backColor, QRgb frameColor,
                                int frameBand, const InkColors& colors)
{
    SizeToBeMadeWhole(planes.size, backColor);
    ComposeInkPlanes(image_, {ToOpaqueRgb(backColor_), frameColor, frameBand}, planes, colors);
    TagResolution();
}

void DrawingSurface::SizeToBeMadeWhole(QSize size, ColorRef backColor)
{
    if (image_.size() != size)
        image_ = NewImage(size);
    backColor_ = backColor;
    textPosition_ = QPoint(0, 0);
    TouchWhole();
}

void DrawingSurface::TagResolution()
{
    // For example, 96 dpi gives 96 / 0.0254 = 3779.5, rounded to 3780 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(resolution_.dotsPerInch / 0.0254));
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
}

QRect DrawingSurface::MoveCoverageInto(CoverageTurn turn, std::vector<unsigned char>& plane)
{
    Q_ASSERT(kind_ == Kind::Layer);
    // A layer that was cleared but not filled must hold transparency before its coverage is read.
    FillIfCleared();
    const QRect ink = MoveCoverage(image_, turn, plane);
    // The layer now counts as holding only its clear value, so no later fill is spent on it.
    contents_ = Contents::Clear;
    textPosition_ = QPoint(0, 0);
    return ink;
}

void DrawingSurface::MoveIntoInkPlanes(CoverageTurn turn, const SoftLook& look, InkPlanes& planes,
                                       const std::optional<QMargins>& growth)
{
    // Emptied as it is read: a layer's clear value is transparent.
    Q_ASSERT(kind_ == Kind::Layer);
    FillIfCleared();
    MakeInkPlanes(image_, turn, look, planes, growth);
    contents_ = Contents::Clear;
    textPosition_ = QPoint(0, 0);
}

void DrawingSurface::MoveQuarterTurnFrom(DrawingSurface& source)
{
    // The turn covers the whole surface only when it is the source turned.
    if (image_.size() == source.image_.size().transposed())
        TouchWhole();
    else
        Touch();
    source.FillIfCleared();
    MoveQuarterTurn(source.image_, image_, source.ClearValue());
    // The source counts as holding only its clear value, which was handed to the turn above.
    source.contents_ = Contents::Clear;
    source.textPosition_ = QPoint(0, 0);
}
