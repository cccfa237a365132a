#include "drawingsurface.h"

#include "dilation.h"
#include "imagelimits.h"
#include "quarterturn.h"
#include "textblock.h"

#include <QPainter>
#include <cmath>

namespace
{
constexpr QImage::Format SurfaceFormat = QImage::Format_ARGB32_Premultiplied;

QImage NewImage(QSize size, QRgb fill)
{
    QImage image(size, SurfaceFormat);
    if (!image.isNull())
        image.fill(fill);
    return image;
}
} // namespace

DrawingSurface::DrawingSurface(Kind kind, Resolution resolution, QSize sizePx, ColorRef backColor)
    : kind_(kind), resolution_(resolution), backColor_(backColor)
{
    image_ = NewImage(sizePx, ClearValue());
    blank_ = true;
}

QRgb DrawingSurface::ClearValue() const
{
    return kind_ == Kind::Layer ? qRgba(0, 0, 0, 0) : ToOpaqueRgb(backColor_);
}

QColor DrawingSurface::StoredColor(ColorRef color) const
{
    if (kind_ == Kind::Layer && color == backColor_)
        return Qt::transparent;
    return ToQColor(color);
}

void DrawingSurface::SetBackColor(ColorRef color)
{
    // A layer's clear value is transparent whatever its background colour.
    if (kind_ == Kind::Opaque && color != backColor_)
        blank_ = false;
    backColor_ = color;
    Clear();
}

void DrawingSurface::Clear()
{
    // Several renderers clear the same surface in one render; a large picture
    // is filled once.
    if (!blank_)
        image_.fill(ClearValue());
    blank_ = true;
    textPosition_ = QPoint(0, 0);
}

bool DrawingSurface::SetSizeMm(double widthMm, double heightMm)
{
    const long long width = resolution_.MmToPx(widthMm);
    const long long height = resolution_.MmToPx(heightMm);
    if (width < 1 || height < 1 || ImageLimits::TooLarge(width, height))
        return false;
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size == image_.size())
        return true;
    QImage resized = NewImage(size, ClearValue());
    if (resized.isNull())
        return false;
    image_ = std::move(resized);
    blank_ = true;
    return true;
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
    QPainter painter(&image_);
    if (clip)
        painter.setClipRect(*clip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(layout.font);
    const QColor color = StoredColor(foreColor_);
    if (color.alpha() == 0) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::black);
    } else {
        painter.setPen(color);
    }
    // Lines wholly outside the picture are not laid out at all, so a long
    // text costs only what shows.
    const int firstVisible = std::max(0, -textPosition_.y() / std::max(1, layout.lineHeight) - 1);
    for (qsizetype i = firstVisible; i < layout.lines.size(); ++i) {
        const int top = textPosition_.y() + static_cast<int>(i) * layout.lineHeight;
        if (top >= image_.height())
            break;
        if (layout.IsVertical())
            DrawVerticalLine(painter, layout.verticalLines[static_cast<std::size_t>(i)],
                             layout.font, QPointF(textPosition_.x(), top), layout.lineHeight,
                             layout.ascent);
        else
            painter.drawText(QPointF(textPosition_.x(), top + layout.ascent), layout.lines[i]);
    }
}

void DrawingSurface::PaintSurface(const DrawingSurface& source, double x, double y)
{
    Touch();
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))),
                      source.image_);
}

void DrawingSurface::DrawBox(int x1, int y1, int x2, int y2, ColorRef color)
{
    if (x2 < x1 || y2 < y1)
        return;
    Touch();
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor stored = StoredColor(color);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    painter.fillRect(x1, y1, w, 1, stored);
    painter.fillRect(x1, y2, w, 1, stored);
    painter.fillRect(x1, y1, 1, h, stored);
    painter.fillRect(x2, y1, 1, h, stored);
}

void DrawingSurface::BlitKeyed(int x, int y, int w, int h, const DrawingSurface& layer, int sw,
                               int sh)
{
    Touch();
    QPainter painter(&image_);
    painter.drawImage(QRect(x, y, w, h), layer.image_, QRect(0, 0, sw, sh));
}

void DrawingSurface::StampOutlineUnder(const DrawingSurface& silhouette, ColorRef color,
                                       const DrawingSurface& layer)
{
    Touch();
    ::StampOutline(silhouette.image_, image_, ToQColor(color), &layer.image_);
}

void DrawingSurface::RotateQuarterTurnFrom(const DrawingSurface& source)
{
    Touch();
    RotateQuarterTurn(source.image_, image_);
}
