#pragma once

#include "advancedsettings.h"
#include "drawingsurface.h"
#include "measuringlabels.h"
#include "softcomposite.h"
#include "textstyle.h"

#include <functional>
#include <optional>

enum class RenderOutcome {
    Rendered,
    // The image would pass the size limits; nothing was touched, so the
    // result picture still holds the last image.
    TooLarge,
    // The memory for the image could not be had; the result picture still
    // holds the last image, but the layers and the transparent picture do not.
    OutOfMemory,
};

// The work objects of the window's renderers and the composer that layers
// shadow, text, outline and frame into the result picture.
class TextImageRenderer
{
public:
    explicit TextImageRenderer(Resolution displayResolution);

    // The settings beyond the style draw at their defaults the very pixels
    // of the style alone.
    RenderOutcome RenderTextImage(const TextStyle& style, const AdvancedSettings& settings = {});

    // The last rendered picture again with a transparent background, as
    // premultiplied ARGB32: each pixel's alpha is the coverage of what lies
    // there and its colour that layer's own, so laid over the background
    // colour it gives Picture1 back. The frame stays opaque; text or shadow
    // in the background colour leaves it transparent.
    QImage TransparentPicture() const;

    // The picture's size as the status line shows it: "8.0 x 3.5 mm",
    // and a warning when the last render's text had characters no installed
    // font can draw.
    QString StatusText() const;
    bool LastTextHadMissingGlyphs() const { return missingGlyphs_; }
    static QString MissingGlyphsText();
    static QString TooLargeText();
    // Why the last render drew nothing, for the status line.
    QString OutOfMemoryText() const;
    // The picture's size in pixels that the last render could not allocate.
    std::optional<QSize> FailedSizePx() const { return failedSizePx_; }

    // A surface's size on the display, which shows the picture's pixels as
    // they are, whatever its scale.
    QSizeF ShownSizeMm(const DrawingSurface& surface) const;
    // The resolution the picture is drawn at: the display's times the scale.
    double PictureDotsPerInch() const { return renderResolution_.dotsPerInch; }

    // Whether a render that finds no memory keeps the last picture in
    // Picture1, as a window showing it does, or lets it go too before it
    // tries once more, as a program that has written it already may.
    bool keepLastPictureWhenShort = true;

    // Called around the quarter turn of vertical writing, which holds the
    // thread for a while on a large image: the window shows the wait cursor.
    std::function<void()> beginBusy = [] {};
    std::function<void()> endBusy = [] {};

    const Resolution resolution; // the display's
    DrawingSurface Picture1;     // the result: shown, exported, copied, printed, handed off
    DrawingSurface PictureOri;   // main layer: shadow and text
    DrawingSurface PictureFuchi; // outline layer: the silhouette, when PictureOri's is not
    DrawingSurface PictureT;     // vertical surface, before the quarter turn
    MeasuringLabel Label1;       // the size of the whole block
    LineHeightLabel LabelHGet;   // the height of one line

private:
    // Lengths in pixels and sizes in points convert at the display's
    // resolution times the scale; millimetres stay those of 1x.
    void UseScale(int scale);
    // How today's composition cannot draw the rims or the shadow asked for,
    // or nothing when it can.
    std::optional<SoftLook> SoftLookOf(const TextStyle& style) const;
    // Makes the layers and Picture1 for the style; throws std::bad_alloc when
    // their memory cannot be had.
    void Draw(const TextStyle& style);
    // Lets go of the work layers' and planes' memory, which the next render
    // makes again.
    void ReleaseWorkMemory();
    void RenderSoft(const TextStyle& style, const SoftLook& look);
    // Draws the text's coverage in ink, on PictureOri or, on its side, on
    // PictureT, which it gives back; PictureOri takes the picture's size.
    DrawingSurface& DrawCoverage(const TextStyle& text, ColorRef ink);
    // What the canvas of the style's soft look grows by at 1x, the text
    // (the style's text alone) drawn there in ink to find where it lies;
    // the soft composition's text plane holds its coverage meanwhile.
    QMargins CanvasGrowthAt1x(const TextStyle& style, const TextStyle& text, ColorRef ink);
    // At a scale, lengths derived from the line height are those of 1x times
    // the scale, as the line height itself is.
    int LineHeightAt1x() const;
    int FrameBand() const;
    // The shadow's offset right and down, in whole pixels.
    int ShadowOffsetPx() const;

    // The silhouette of text and shadow that the outline goes round: the main
    // layer itself, or the outline layer built for it.
    const DrawingSurface& Silhouette(const TextStyle& style);

    // Label1, LabelHGet and the renderer's own layer set for the style.
    void PrepareLabel(const TextStyle& style, DrawingSurface& ownLayer);
    void SetLabelFromStyle(const TextStyle& style);
    // LabelHGet and the renderer's own layer take Label1's font; LineHeight is
    // LabelHGet's height.
    void TakeLabelFont(DrawingSurface& ownLayer);
    // Bold, italic, underline and strikeout on Label1, the renderer's own layer
    // and PictureT, in that order; then the italic allowance.
    void ApplyAttributes(const TextStyle& style, DrawingSurface& ownLayer);
    // The picture's size: the text's block, and at most what the rims and
    // the shadow reach past it.
    QSize PlannedSizePx(const TextStyle& style);
    QSize BlockSizePx(const TextStyle& style);

    // Builds shadow and text in the given colours on a layer, and gives the
    // layer and Picture1 their size: horizontally, or through the vertical
    // surface and the quarter turn.
    void BuildLayer(const TextStyle& style, DrawingSurface& layer, ColorRef textColor,
                    ColorRef shadowColor);
    void BuildHorizontal(const TextStyle& style, DrawingSurface& layer, ColorRef textColor,
                         ColorRef shadowColor);
    void BuildVertical(const TextStyle& style, DrawingSurface& layer, ColorRef textColor,
                       ColorRef shadowColor);
    // Shadow and text on PictureT, on their side, before the quarter turn.
    void PrintVerticalOnItsSide(const TextStyle& style, ColorRef textColor, ColorRef shadowColor);
    // Gives the layer PictureT's size turned a quarter turn.
    void SizeAsTurned(DrawingSurface& layer) const;
    // Prints Label1's caption on the empty layer in the text colour, with its
    // shadow, when asked for, beneath it in the shadow colour, moved by
    // offset and cut to the shadow's size.
    void PrintShadowAndText(bool shadow, DrawingSurface& layer, ColorRef textColor,
                            ColorRef shadowColor, QSizeF shadowSizeMm, QPoint offset);
    void CheckGlyphs(const TextStyle& style);

    // What the last render laid over its background, kept so that the
    // transparent picture is composed from the very same layers.
    struct Composition {
        ColorRef frameColor = 0;
        int frameBand = 0;
        const DrawingSurface* silhouette = nullptr;
        ColorRef rimColor = 0;
        int rimReach = 2; // the square rim's, 2 times the scale
    };
    Composition composition_;
    // The parts of the last render made from the text's coverage, when it
    // was, kept for its transparent form.
    struct SoftComposition {
        InkPlanes planes;
        InkColors colors;
        QRgb frameColor = 0;
        int frameBand = 0;
    };
    std::optional<SoftComposition> soft_;
    AdvancedSettings settings_;
    Resolution renderResolution_;
    std::optional<QSize> failedSizePx_; // set while the last render is missing
    int lineHeight_ = 0;
    bool missingGlyphs_ = false;
    QString checkedText_; // what missingGlyphs_ was found for
    QString checkedFont_;
    float italicAllowance_ = 0.0f;
};
