#include "composer.h"

#include "derived.h"
#include "imagelimits.h"
#include "numeric.h"

namespace {
constexpr ColorRef White = RgbColor(255, 255, 255);

// Copies the font name and size that Label1 accepted, so that every object of
// one render draws in the same font.
void TakeFontFrom(const MeasuringLabel& label, DrawingSurface& surface)
{
    surface.Font().name = label.Font().name;
    surface.Font().sizePt = label.Font().sizePt;
}
} // namespace

TextImageRenderer::TextImageRenderer(Resolution displayResolution)
    : resolution(displayResolution),
      Picture1(DrawingSurface::Kind::Opaque, displayResolution, {113, 81}, White),
      PictureOri(DrawingSurface::Kind::Layer, displayResolution, {25, 25}, White),
      PictureFuchi(DrawingSurface::Kind::Layer, displayResolution, {25, 25}, White),
      PictureT(DrawingSurface::Kind::Layer, displayResolution, {41, 17}, White),
      Picture2(DrawingSurface::Kind::Layer, displayResolution, {41, 17}, White), Label1(displayResolution),
      LabelHGet(displayResolution)
{
}

QString TextImageRenderer::StatusText() const
{
    const QSizeF mm = PictureOri.SizeMm();
    return FormatTenths(mm.width()) + QStringLiteral(" x ") + FormatTenths(mm.height()) +
           QStringLiteral(" mm");
}

QString TextImageRenderer::TooLargeText()
{
    return QStringLiteral("画像が大きすぎるため描画できません（一辺%1ピクセル、%2万画素まで）")
        .arg(ImageLimits::MaxSide)
        .arg(ImageLimits::MaxPixels / 10000);
}

void TextImageRenderer::SetLabelFromStyle(const TextStyle& style)
{
    Label1.SetCaption(style.Text);
    Label1.SetFontName(style.FontName);
    Label1.SetFontSize(NumericValue(style.FontSizeText));
}

void TextImageRenderer::MeasureLineHeight()
{
    LabelHGet.SetFont(Label1.Font().name, Label1.Font().sizePt);
    lineHeight_ = LabelHGet.HeightPx();
}

void TextImageRenderer::ApplyAttributes(const TextStyle& style, DrawingSurface& ownLayer)
{
    const auto apply = [&](bool FontSpec::*attribute, ToggleIndex toggle) {
        const bool on = style.IsOn(toggle);
        for (DrawingSurface* surface : {&ownLayer, &PictureT, &Picture2})
            surface->Font().*attribute = on;
        return on;
    };
    Label1.SetBold(apply(&FontSpec::bold, ToggleBold));
    Label1.SetItalic(apply(&FontSpec::italic, ToggleItalic));
    italicAllowance_ = ItalicAllowance(lineHeight_, style.IsOn(ToggleItalic));
    Label1.SetUnderline(apply(&FontSpec::underline, ToggleUnderline));
    Label1.SetStrikeout(apply(&FontSpec::strikeout, ToggleStrikeout));
}

QSize TextImageRenderer::FinalSizePx(const TextStyle& style)
{
    SetLabelFromStyle(style);
    MeasureLineHeight();
    ApplyAttributes(style, PictureOri);
    const QSizeF block = Label1.SizeMm();
    const long long width = resolution.MmToPx(block.width() + italicAllowance_);
    const long long height = resolution.MmToPx(block.height());
    const auto clamp = [](long long v) {
        return static_cast<int>(std::min<long long>(v, ImageLimits::MaxPixels + 1));
    };
    return {clamp(width), clamp(height)};
}

RenderOutcome TextImageRenderer::RenderTextImage(const TextStyle& style)
{
    // Checked before anything is cleared, so that a refused image leaves the
    // last one in place.
    const QSize planned = FinalSizePx(style);
    if (ImageLimits::TooLarge(planned.width(), planned.height()))
        return RenderOutcome::TooLarge;

    Picture1.Clear();
    PictureOri.Clear();
    const ColorRef back = style.Colors[ColorBackground];
    for (DrawingSurface* surface : {&PictureOri, &Picture2, &PictureT, &Picture1})
        surface->SetBackColor(back);

    SetLabelFromStyle(style);
    MeasureLineHeight();
    TakeFontFrom(Label1, PictureOri);
    ApplyAttributes(style, PictureOri);

    ComposeHorizontal(style);

    const QSize layerPx = PictureOri.InnerSizePx();
    if (style.ComposerDrawsFrame())
        DrawFrame(style, layerPx);
    Picture1.BlitKeyed(0, 0, Picture1.InnerSizePx().width(), Picture1.InnerSizePx().height(),
                       PictureOri, layerPx.width(), layerPx.height());
    return RenderOutcome::Rendered;
}

void TextImageRenderer::ComposeHorizontal(const TextStyle& style)
{
    const QSizeF block = Label1.SizeMm();
    const double widthMm = block.width() + italicAllowance_;
    PictureOri.SetSizeMm(widthMm, block.height());
    Picture1.SetSizeMm(widthMm, block.height());

    if (style.IsOn(ToggleShadow)) {
        Picture2.Clear();
        Picture2.SetForeColor(style.Colors[ColorShadow]);
        TakeFontFrom(Label1, Picture2);
        const QSizeF layer = PictureOri.SizeMm();
        Picture2.SetSizeMm(layer.width(), layer.height());
        Picture2.PrintBlock(Label1.Caption());
        const double s = ShadowOffset(lineHeight_);
        // Opaque: the shadow layer's background lands too, on a main layer
        // that holds nothing else yet.
        PictureOri.PaintSurface(Picture2, s, s);
    }

    PictureOri.SetForeColor(style.Colors[ColorText]);
    PictureOri.SetTextPosition({0, 0});
    PictureOri.PrintBlock(Label1.Caption());
}

void TextImageRenderer::DrawFrame(const TextStyle& style, QSize sizePx)
{
    const int b = FrameCount(lineHeight_);
    for (int i = 0; i <= b; ++i)
        Picture1.DrawBox(i, i, sizePx.width() - 1 - i, sizePx.height() - 1 - i,
                         style.Colors[ColorFrame]);
}
