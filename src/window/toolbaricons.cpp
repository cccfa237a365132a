/*
 * Draws the toolbar's icons, the toggle letters and the window icon as vector shapes on fixed
 * grids. ToolbarIcon and ToggleGlyph wrap a drawing in an engine that scales the painter from the
 * grid to the requested rect, so each size is painted afresh; WindowIconImage paints once into an
 * image of the requested size. Toolbar drawings start on the banner ground with a white round pen
 * and no brush, so each Draw function only adds strokes and sets any fill itself.
 */
#include "window/toolbaricons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace
{
// The toolbar's ground, and the fill that makes a Page opaque over what lies beneath it.
const QColor Banner(0x40, 0x40, 0x40);
// The toolbar grid's side; the drawings' coordinates lie within 0..Size.
constexpr int Size = ToolbarIconSize.width();

QPen WhitePen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A page with its top-right corner folded down.
void Page(QPainter& p, QRectF r)
{
    // The fold is 30% of the width: on DrawNewIcon's page (12, 7, 24 by 34) it is 7.2, cutting the
    // corner from x 28.8 to 36 and from y 7 to 14.2.
    const double fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    // Filled, so a page drawn later covers the one beneath, as in DrawCopyIcon.
    p.setBrush(Banner);
    p.drawPath(path);
    // The crease: the two inner edges of the cut corner.
    p.drawPolyline(QPolygonF{{r.right() - fold, r.top()},
                             {r.right() - fold, r.top() + fold},
                             {r.right(), r.top() + fold}});
}

} // namespace

void DrawNewIcon(QPainter& p)
{
    Page(p, QRectF(12, 7, 24, 34));
}

void DrawOpenIcon(QPainter& p)
{
    QPainterPath folder;
    folder.moveTo(6, 14);
    folder.lineTo(16, 14);
    folder.lineTo(19, 18);
    folder.lineTo(38, 18);
    folder.lineTo(38, 38);
    folder.lineTo(6, 38);
    folder.closeSubpath();
    p.drawPath(folder);
    // An arrow rising out of the folder.
    p.drawLine(QPointF(30, 30), QPointF(30, 6));
    p.drawPolyline(QPolygonF{{24, 12}, {30, 6}, {36, 12}});
}

void DrawSaveIcon(QPainter& p)
{
    QPainterPath disk;
    disk.moveTo(8, 8);
    disk.lineTo(34, 8);
    disk.lineTo(40, 14);
    disk.lineTo(40, 40);
    disk.lineTo(8, 40);
    disk.closeSubpath();
    p.drawPath(disk);
    // The shutter at the top with a white slot; the lower rectangle is the label.
    p.drawRect(QRectF(15, 8, 16, 10));
    p.fillRect(QRectF(25, 10, 4, 6), Qt::white);
    p.drawRect(QRectF(13, 25, 22, 15));
}

void DrawCopyIcon(QPainter& p)
{
    Page(p, QRectF(8, 6, 20, 28));
    Page(p, QRectF(20, 14, 20, 28));
}

void DrawExportIcon(QPainter& p)
{
    QPainterPath palette;
    palette.addEllipse(QRectF(5, 10, 34, 28));
    QPainterPath thumb;
    thumb.addEllipse(QRectF(24, 26, 9, 8));
    p.drawPath(palette.subtracted(thumb));
    for (const QPointF& dab : {QPointF(13, 19), QPointF(21, 16), QPointF(29, 18), QPointF(13, 28)})
        p.drawEllipse(dab, 2.5, 2.5);
    // The brush across the palette.
    p.setPen(WhitePen(3));
    // The thick brush is drawn last, crossing over the palette's outline and dabs.
    p.drawLine(QPointF(24, 36), QPointF(43, 7));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 37), 3, 3);
}

void DrawPrintIcon(QPainter& p)
{
    p.drawRect(QRectF(14, 7, 20, 12));
    p.drawRoundedRect(QRectF(6, 19, 36, 15), 3, 3);
    // The banner-filled paper hides the body where they overlap.
    p.setBrush(Banner);
    p.drawRect(QRectF(13, 28, 22, 14));
    p.drawLine(QPointF(17, 33), QPointF(31, 33));
    p.drawLine(QPointF(17, 37), QPointF(31, 37));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(36, 24), 1.5, 1.5);
}

void DrawHomePageIcon(QPainter& p)
{
    // A pair of beamed eighth notes.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(14, 35), 6, 4.5);
    p.drawEllipse(QPointF(33, 31), 6, 4.5);
    p.drawLine(QPointF(19.5, 35), QPointF(19.5, 10));
    p.drawLine(QPointF(38.5, 31), QPointF(38.5, 6));
    QPolygonF beam{{19.5, 10}, {38.5, 6}, {38.5, 12}, {19.5, 16}};
    p.drawPolygon(beam);
}

void DrawManualIcon(QPainter& p)
{
    // If this family is missing, the toolkit's font matching puts another in its place.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawCloseIcon(QPainter& p)
{
    p.setPen(WhitePen(3));
    p.drawEllipse(QPointF(24, 24), 17, 17);
    p.drawLine(QPointF(17, 17), QPointF(31, 31));
    p.drawLine(QPointF(31, 17), QPointF(17, 31));
}

namespace
{

void Glyph(QPainter& p, QSize size, const QString& letter, bool bold, bool italic, bool underline)
{
    QFont font(QStringLiteral("IPAPGothic"));
    // 11-pixel letters in the 9-high cells, 12 in the 11-high underlined one.
    font.setPixelSize(size.height() <= 9 ? 11 : 12);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(Qt::black);
    // The text box spans y -1 to 9 whatever the cell's height; in the 11-high cell the underline
    // falls on row 10, below it.
    p.drawText(QRectF(0, -1, size.width(), 10), Qt::AlignCenter, letter);
    if (underline)
        p.fillRect(QRectF(0, size.height() - 1, size.width(), 1), Qt::black);
}

// An icon drawn on a grid of its own size at whatever size and pixel ratio it
// is shown: on a scaled screen it is drawn anew at the screen's pixels, not
// blown up from a small picture.
class DrawnIconEngine final : public QIconEngine
{
public:
    using Drawing = std::function<void(QPainter&)>;

    DrawnIconEngine(QSize grid, Drawing draw) : grid_(grid), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        // Grid units to rect pixels: a 9-wide grid in an 18-pixel rect gives a factor of 2.
        painter->scale(rect.width() / double(grid_.width()),
                       rect.height() / double(grid_.height()));
        // Strokes past the grid's edge are cut off; IntersectClip also keeps any clip the caller
        // set.
        painter->setClipRect(QRect(QPoint(), grid_), Qt::IntersectClip);
        draw_(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // Transparent first, since a new pixmap's pixels are undefined and the glyphs leave most
        // of them bare.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Keeps the grid's proportions: asked for 18 by 18, a 13-by-9 glyph answers 18 by 12.
        return grid_.scaled(size, Qt::KeepAspectRatio);
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(grid_, draw_); }

private:
    QSize grid_;
    Drawing draw_;
};
} // namespace

QIcon ToolbarIcon(ToolbarDrawing draw)
{
    return QIcon(new DrawnIconEngine(ToolbarIconSize, [draw](QPainter& p) {
        // A pen or brush a drawing sets lasts only for that paint, since the engine restores the
        // painter afterwards.
        p.fillRect(QRect(QPoint(), ToolbarIconSize), Banner);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(WhitePen(2.5));
        p.setBrush(Qt::NoBrush);
        draw(p);
    }));
}

QSize ToggleGlyphSize(int toggle)
{
    // Values 0 and 1 get 9-high cells, 1 the wider; any other value gets the 11-high cell that
    // Glyph underlines.
    switch (toggle) {
    case 0:
        return {9, 9};
    case 1:
        return {13, 9};
    default:
        return {9, 11};
    }
}

QIcon ToggleGlyph(int toggle)
{
    const QSize size = ToggleGlyphSize(toggle);
    return QIcon(new DrawnIconEngine(size, [toggle, size](QPainter& p) {
        switch (toggle) {
        case 0:
            Glyph(p, size, QStringLiteral("B"), true, false, false);
            break;
        case 1:
            Glyph(p, size, QStringLiteral("I"), false, true, false);
            break;
        default:
            Glyph(p, size, QStringLiteral("U"), false, false, true);
            break;
        }
    }));
}

QImage WindowIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on the 48-pixel grid and scaled, so every size is the same picture.
    p.scale(size / double(Size), size / double(Size));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0xFF, 0x80));
    // A 2-pixel margin of the grid stays transparent around the square.
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(QRectF(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("文"));
    return image;
}

QIcon WindowIcon()
{
    QIcon icon;
    // One pixmap per size, each painted at that size, from which the icon picks the nearest for a
    // request.
    for (const int size : WindowIconSizes)
        icon.addPixmap(QPixmap::fromImage(WindowIconImage(size)));
    return icon;
}
