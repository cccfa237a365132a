#pragma once

#include "drawingsurface.h"
#include "measuringlabels.h"
#include "textstyle.h"

enum class RenderOutcome {
    Rendered,
    // The image would pass the size limits; nothing was touched, so the
    // result picture still holds the last image.
    TooLarge,
};

// The work objects of the window's renderers and the composer that layers
// shadow, text, outline and frame into the result picture.
class TextImageRenderer {
public:
    explicit TextImageRenderer(Resolution resolution);

    RenderOutcome RenderTextImage(const TextStyle& style);

    // The size of the main layer as the status line shows it: "8.0 x 3.5 mm".
    QString StatusText() const;
    static QString TooLargeText();

    const Resolution resolution;
    DrawingSurface Picture1;      // the result: shown, exported, copied, printed, handed off
    DrawingSurface PictureOri;    // main layer: shadow and text
    DrawingSurface PictureFuchi;  // outline layer
    DrawingSurface PictureT;      // vertical surface, before the quarter turn
    DrawingSurface Picture2;      // shadow layer
    MeasuringLabel Label1;        // the size of the whole block
    LineHeightLabel LabelHGet;    // the height of one line

private:
    void SetLabelFromStyle(const TextStyle& style);
    // LabelHGet takes Label1's font; LineHeight is its height.
    void MeasureLineHeight();
    // Bold, italic, underline and strikeout on Label1, the renderer's own layer,
    // PictureT and Picture2, in that order; then the italic allowance.
    void ApplyAttributes(const TextStyle& style, DrawingSurface& ownLayer);
    QSize FinalSizePx(const TextStyle& style);

    void ComposeHorizontal(const TextStyle& style);
    void DrawFrame(const TextStyle& style, QSize sizePx);

    int lineHeight_ = 0;
    float italicAllowance_ = 0.0f;
};
