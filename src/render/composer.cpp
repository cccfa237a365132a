#include "composer.h"

#include "composite.h"
#include "derived.h"
#include "glyphcoverage.h"
#include "imagelimits.h"
#include "numeric.h"
#include "textblock.h"

#include <cmath>

namespace
{
constexpr ColorRef White = RgbColor(255, 255, 255);

// Copies the font name and size that Label1 accepted, so that every object of
// one render draws in the same font.
void TakeFontFrom(const MeasuringLabel& label, DrawingSurface& surface)
{
    surface.Font().name = label.Font().name;
    surface.Font().sizePt = label.Font().sizePt;
    surface.Font().uprightDigits = label.Font().uprightDigits;
}

QString VerticalFontName(const TextStyle& style)
{
    return u'@' + style.FontName;
}
} // namespace

TextImageRenderer::TextImageRenderer(Resolution displayResolution)
    : resolution(displayResolution),
      Picture1(DrawingSurface::Kind::Opaque, displayResolution, {113, 81}, White),
      PictureOri(DrawingSurface::Kind::Layer, displayResolution, {25, 25}, White),
      PictureFuchi(DrawingSurface::Kind::Layer, displayResolution, {25, 25}, White),
      PictureT(DrawingSurface::Kind::Layer, displayResolution, {41, 17}, White),
      Label1(displayResolution), LabelHGet(displayResolution), renderResolution_(displayResolution)
{
}

void TextImageRenderer::UseScale(int scale)
{
    const Resolution scaled = resolution.Scaled(scale);
    if (scaled == renderResolution_)
        return;
    renderResolution_ = scaled;
    for (DrawingSurface* surface : {&Picture1, &PictureOri, &PictureFuchi, &PictureT})
        surface->SetResolution(scaled);
    Label1.SetResolution(scaled);
    LabelHGet.SetResolution(scaled);
}

QSizeF TextImageRenderer::ShownSizeMm(const DrawingSurface& surface) const
{
    const QSize px = surface.InnerSizePx();
    return {resolution.PxToMm(px.width()), resolution.PxToMm(px.height())};
}

QString TextImageRenderer::StatusText() const
{
    // The written picture's, rims and shadows included; at a scale, those
    // of 1x, as the picture is that of 1x in finer pixels.
    const QSizeF mm = Picture1.SizeMm();
    return FormatTenths(mm.width()) + QStringLiteral(" x ") + FormatTenths(mm.height()) +
           QStringLiteral(" mm") + (missingGlyphs_ ? MissingGlyphsText() : QString());
}

QString TextImageRenderer::MissingGlyphsText()
{
    return QStringLiteral("　（表示できない文字があります）");
}

void TextImageRenderer::CheckGlyphs(const TextStyle& style)
{
    // Looked at again only when the text or the font changes.
    if (style.Text == checkedText_ && Label1.Font().name == checkedFont_)
        return;
    checkedText_ = style.Text;
    checkedFont_ = Label1.Font().name;
    FontRequest base = Label1.Font();
    base.name = BaseFontName(base.name);
    missingGlyphs_ = HasMissingGlyphs(style.Text, base.ToQFont(renderResolution_));
}

QString TextImageRenderer::OutOfMemoryText() const
{
    const QSize size = failedSizePx_.value_or(QSize());
    return QStringLiteral("メモリが足りないため描画できません（%1 × %2 ピクセル）")
        .arg(size.width())
        .arg(size.height());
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
    Label1.SetUprightDigits(settings_.uprightDigits);
}

void TextImageRenderer::TakeLabelFont(DrawingSurface& ownLayer)
{
    LabelHGet.SetFont(Label1.Font().name, Label1.Font().sizePt);
    TakeFontFrom(Label1, ownLayer);
    lineHeight_ = LabelHGet.HeightPx();
}

void TextImageRenderer::ApplyAttributes(const TextStyle& style, DrawingSurface& ownLayer)
{
    const auto apply = [&](bool FontRequest::*attribute, ToggleIndex toggle) {
        const bool on = style.IsOn(toggle);
        for (DrawingSurface* surface : {&ownLayer, &PictureT})
            surface->Font().*attribute = on;
        return on;
    };
    Label1.SetBold(apply(&FontRequest::bold, ToggleBold));
    Label1.SetItalic(apply(&FontRequest::italic, ToggleItalic));
    // The allowance is millimetres at a fixed size of pixel, so at a scale its
    // millimetres are those of 1x, as every size's are.
    italicAllowance_ = ItalicAllowance(LineHeightAt1x(), style.IsOn(ToggleItalic));
    Label1.SetUnderline(apply(&FontRequest::underline, ToggleUnderline));
    Label1.SetStrikeout(apply(&FontRequest::strikeout, ToggleStrikeout));
}

QSize TextImageRenderer::PlannedSizePx(const TextStyle& style)
{
    const QSize block = BlockSizePx(style);
    // At most what the rims and the shadow reach past the text on each side.
    const std::optional<SoftLook> look = SoftLookOf(style);
    return look ? block.grownBy(look->Reach()) : block;
}

void TextImageRenderer::PrepareLabel(const TextStyle& style, DrawingSurface& ownLayer)
{
    SetLabelFromStyle(style);
    TakeLabelFont(ownLayer);
    ApplyAttributes(style, ownLayer);
}

QSize TextImageRenderer::BlockSizePx(const TextStyle& style)
{
    PrepareLabel(style, PictureOri);
    if (style.IsVertical())
        Label1.SetFontName(VerticalFontName(style));
    // So many lines that their height alone is past the limit need no
    // measuring of every line's width.
    const long long linesHeight = static_cast<long long>(LineCountOf(style.Text)) * lineHeight_;
    if (linesHeight > ImageLimits::MaxSide)
        return {ImageLimits::MaxSide + 1, ImageLimits::MaxSide + 1};
    const QSizeF block = Label1.SizeMm();
    const auto px = [&](double mm) {
        return static_cast<int>(
            std::min<long long>(renderResolution_.MmToPx(mm), ImageLimits::MaxPixels + 1));
    };
    const QSize along(px(block.width() + italicAllowance_), px(block.height()));
    return style.IsVertical() ? along.transposed() : along;
}

int TextImageRenderer::LineHeightAt1x() const
{
    return lineHeight_ / renderResolution_.scale;
}

int TextImageRenderer::FrameBand() const
{
    return renderResolution_.scale * (FrameCount(LineHeightAt1x()) + 1);
}

int TextImageRenderer::ShadowOffsetPx() const
{
    return renderResolution_.scale * static_cast<int>(std::lround(ShadowOffset(LineHeightAt1x())));
}

std::optional<SoftLook> TextImageRenderer::SoftLookOf(const TextStyle& style) const
{
    const int scale = renderResolution_.scale;
    // A rim in the background colour is not drawn, but a second rim beyond it
    // still lies as far out.
    const ColorRef back = style.Colors[ColorBackground];
    const bool outerRim = settings_.outerRimWidth > 0 && settings_.outerRimColor != back;
    const bool rim = style.IsOn(ToggleOutline) && (style.Colors[ColorOutline] != back || outerRim);
    const bool ownRim = rim && (settings_.rimWidth != AdvancedSettings::SquareRimWidth ||
                                settings_.outerRimWidth > 0);
    const bool softShadow = style.IsOn(ToggleShadow) && settings_.shadowBlur > 0;
    if (!ownRim && !softShadow)
        return std::nullopt;
    SoftLook look;
    look.shadow = style.IsOn(ToggleShadow);
    const int s = ShadowOffsetPx();
    look.shadowOffset = {s, s};
    look.shadowBlur = settings_.shadowBlur * scale;
    look.scale = scale;
    if (rim) {
        look.rimWidth = settings_.rimWidth * scale;
        look.squareRim = settings_.rimWidth == AdvancedSettings::SquareRimWidth;
        look.outerRimWidth = settings_.outerRimWidth * scale;
    }
    return look;
}

RenderOutcome TextImageRenderer::RenderTextImage(const TextStyle& style,
                                                 const AdvancedSettings& settings)
{
    const AdvancedSettings previous = settings_;
    settings_ = settings.Clamped();
    UseScale(settings_.scale);
    // Checked before anything is cleared, so that a refused image leaves the
    // last one in place.
    const QSize planned = PlannedSizePx(style);
    if (ImageLimits::TooLarge(planned.width(), planned.height())) {
        settings_ = previous;
        UseScale(settings_.scale);
        return RenderOutcome::TooLarge;
    }

    // The work layers and planes of the last picture are kept for the next,
    // which finds their pages mapped; when memory runs short they are let go
    // and the picture is tried once more without them.
    for (bool released = false;; released = true) {
        try {
            Draw(style);
            break;
        } catch (const std::bad_alloc&) {
            ReleaseWorkMemory();
            if (released) {
                failedSizePx_ = planned;
                settings_ = previous;
                UseScale(settings_.scale);
                return RenderOutcome::OutOfMemory;
            }
        }
    }
    failedSizePx_.reset();
    CheckGlyphs(style);
    return RenderOutcome::Rendered;
}

void TextImageRenderer::ReleaseWorkMemory()
{
    // Only Picture1, which is made last and whole, still shows the last
    // picture (unless it may go): the layers hold part of the new one.
    soft_.reset();
    composition_ = {};
    for (DrawingSurface* layer : {&PictureOri, &PictureFuchi, &PictureT})
        layer->Release();
    if (!keepLastPictureWhenShort)
        Picture1.Release();
}

void TextImageRenderer::Draw(const TextStyle& style)
{
    PictureOri.Clear();
    const ColorRef back = style.Colors[ColorBackground];
    for (DrawingSurface* surface : {&PictureOri, &PictureT})
        surface->SetBackColor(back);
    PrepareLabel(style, PictureOri);
    if (const std::optional<SoftLook> look = SoftLookOf(style)) {
        RenderSoft(style, *look);
        return;
    }
    soft_.reset();
    BuildLayer(style, PictureOri, style.Colors[ColorText], style.Colors[ColorShadow]);
    // The frame lies beneath the outline's rim and the text; an outline in the
    // background colour would be drawn by erasing, so it has no rim.
    const bool frame =
        style.IsOn(ToggleOutline) ? style.IsOn(ToggleFrame) : style.ComposerDrawsFrame();
    const ColorRef outline = style.Colors[ColorOutline];
    const bool rim = style.IsOn(ToggleOutline) && outline != back;
    composition_ = {style.Colors[ColorFrame], frame ? FrameBand() : 0,
                    rim ? &Silhouette(style) : nullptr, outline,
                    AdvancedSettings::SquareRimWidth * settings_.scale};
    Picture1.Compose(PictureOri, back, composition_.frameColor, composition_.frameBand,
                     composition_.silhouette, composition_.rimColor, composition_.rimReach);
}

void TextImageRenderer::RenderSoft(const TextStyle& style, const SoftLook& look)
{
    // The text alone, in a colour of its own, gives its coverage; every part
    // is then laid in its own colour.
    const ColorRef back = style.Colors[ColorBackground];
    TextStyle text = style;
    for (const ToggleIndex off : {ToggleShadow, ToggleOutline, ToggleFrame})
        text.Toggles[off] = 0;
    const ColorRef ink = back ^ 0xFFFFFFu;
    // The planes of the last render are made again where they lie.
    if (!soft_)
        soft_ = SoftComposition{};
    SoftComposition& soft = *soft_;
    // At a scale the canvas grows by what it grows at 1x, which its ink
    // decides, times the scale: so the picture is that of 1x in finer pixels.
    std::optional<QMargins> growth;
    if (const int scale = renderResolution_.scale; scale != 1)
        growth = CanvasGrowthAt1x(style, text, ink) * scale;
    DrawingSurface& layer = DrawCoverage(text, ink);
    if (style.IsVertical()) {
        beginBusy();
        layer.MoveIntoInkPlanes(CoverageTurn::QuarterClockwise, look, soft.planes, growth);
        endBusy();
    } else {
        layer.MoveIntoInkPlanes(CoverageTurn::None, look, soft.planes, growth);
    }
    const auto shown = [&](bool on, ColorIndex color) -> std::optional<QRgb> {
        if (!on || style.Colors[color] == back)
            return std::nullopt;
        return ToOpaqueRgb(style.Colors[color]);
    };
    soft.colors = {};
    soft.colors.text = shown(true, ColorText);
    soft.colors.shadow = shown(look.shadow, ColorShadow);
    soft.colors.innerRim = shown(look.rimWidth > 0, ColorOutline);
    if (look.rimWidth > 0 && look.outerRimWidth > 0 && settings_.outerRimColor != back)
        soft.colors.outerRim = ToOpaqueRgb(settings_.outerRimColor);
    const bool frame =
        style.IsOn(ToggleOutline) ? style.IsOn(ToggleFrame) : style.ComposerDrawsFrame();
    soft.frameColor = ToOpaqueRgb(style.Colors[ColorFrame]);
    soft.frameBand = frame ? FrameBand() : 0;
    Picture1.ComposeInk(soft.planes, back, soft.frameColor, soft.frameBand, soft.colors);
}

DrawingSurface& TextImageRenderer::DrawCoverage(const TextStyle& text, ColorRef ink)
{
    if (!text.IsVertical()) {
        BuildHorizontal(text, PictureOri, ink, ink);
        return PictureOri;
    }
    // Only the coverage is wanted: it is turned as it is read from the text
    // on its side, and the main layer takes the turned size alone.
    PrintVerticalOnItsSide(text, ink, ink);
    SizeAsTurned(PictureOri);
    return PictureT;
}

QMargins TextImageRenderer::CanvasGrowthAt1x(const TextStyle& style, const TextStyle& text,
                                             ColorRef ink)
{
    const int scale = renderResolution_.scale;
    UseScale(1);
    PrepareLabel(style, PictureOri);
    const SoftLook look = *SoftLookOf(style);
    DrawingSurface& layer = DrawCoverage(text, ink);
    const CoverageTurn turn =
        style.IsVertical() ? CoverageTurn::QuarterClockwise : CoverageTurn::None;
    const QRect inkRect = layer.MoveCoverageInto(turn, soft_->planes.text);
    const QSize size = PictureOri.InnerSizePx();
    UseScale(scale);
    PrepareLabel(style, PictureOri);
    return CanvasGrowth(inkRect, size, look);
}

QImage TextImageRenderer::TransparentPicture() const
{
    // After a render that failed, the layers no longer make the picture shown.
    if (failedSizePx_)
        return {};
    QImage picture(Picture1.InnerSizePx(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDotsPerMeterX(Picture1.Image().dotsPerMeterX());
    picture.setDotsPerMeterY(Picture1.Image().dotsPerMeterY());
    if (soft_) {
        const Backdrop backdrop{qRgba(0, 0, 0, 0), soft_->frameColor, soft_->frameBand};
        ComposeInkPlanes(picture, backdrop, soft_->planes, soft_->colors);
        return picture;
    }
    const Backdrop backdrop{qRgba(0, 0, 0, 0), ToOpaqueRgb(composition_.frameColor),
                            composition_.frameBand};
    ComposePicture(picture, backdrop,
                   composition_.silhouette ? &composition_.silhouette->Image() : nullptr,
                   ToOpaqueRgb(composition_.rimColor), PictureOri.Image(), composition_.rimReach);
    return picture;
}

const DrawingSurface& TextImageRenderer::Silhouette(const TextStyle& style)
{
    // The outline goes round text and shadow alike, whatever their colours.
    // The main layer's coverage is that silhouette unless a part of it was
    // drawn in the background colour, which erased it there.
    const ColorRef back = style.Colors[ColorBackground];
    const bool shadowErased = style.IsOn(ToggleShadow) && style.Colors[ColorShadow] == back;
    if (style.Colors[ColorText] != back && !shadowErased)
        return PictureOri;
    PictureFuchi.SetBackColor(back);
    PrepareLabel(style, PictureFuchi);
    const ColorRef outline = style.Colors[ColorOutline];
    BuildLayer(style, PictureFuchi, outline, outline);
    return PictureFuchi;
}

void TextImageRenderer::BuildLayer(const TextStyle& style, DrawingSurface& layer,
                                   ColorRef textColor, ColorRef shadowColor)
{
    if (style.IsVertical())
        BuildVertical(style, layer, textColor, shadowColor);
    else
        BuildHorizontal(style, layer, textColor, shadowColor);
}

void TextImageRenderer::PrintShadowAndText(bool shadow, DrawingSurface& layer, ColorRef textColor,
                                           ColorRef shadowColor, QSizeF shadowSizeMm, QPoint offset)
{
    // The shadow is as if printed on a shadow layer of that size and laid,
    // background and all, on the empty layer at the offset: the text's own
    // coverage, moved and cut where that shadow layer would end. Text in the
    // background colour erases, leaving no coverage to cast; then the shadow
    // is printed first and the text erases it.
    const QRect area(offset,
                     QSize(static_cast<int>(renderResolution_.MmToPx(shadowSizeMm.width())),
                           static_cast<int>(renderResolution_.MmToPx(shadowSizeMm.height()))));
    const bool cast = textColor != layer.BackColor();
    if (shadow && !cast) {
        layer.SetForeColor(shadowColor);
        layer.SetTextPosition(offset);
        layer.PrintBlockWithin(Label1.Caption(), area);
    }
    layer.SetForeColor(textColor);
    layer.SetTextPosition({0, 0});
    layer.PrintBlock(Label1.Caption());
    if (shadow && cast)
        layer.CastShadow(offset, area, shadowColor);
}

void TextImageRenderer::BuildHorizontal(const TextStyle& style, DrawingSurface& layer,
                                        ColorRef textColor, ColorRef shadowColor)
{
    const QSizeF block = Label1.SizeMm();
    const double widthMm = block.width() + italicAllowance_;
    layer.SetSizeMm(widthMm, block.height());
    const int s = ShadowOffsetPx();
    PrintShadowAndText(style.IsOn(ToggleShadow), layer, textColor, shadowColor, layer.SizeMm(),
                       {s, s});
}

void TextImageRenderer::BuildVertical(const TextStyle& style, DrawingSurface& layer,
                                      ColorRef textColor, ColorRef shadowColor)
{
    PrintVerticalOnItsSide(style, textColor, shadowColor);
    SizeAsTurned(layer);
    beginBusy();
    layer.MoveQuarterTurnFrom(PictureT);
    endBusy();
}

void TextImageRenderer::SizeAsTurned(DrawingSurface& layer) const
{
    const QSizeF unturned = PictureT.SizeMm();
    layer.SetSizeMm(unturned.height(), unturned.width());
}

void TextImageRenderer::PrintVerticalOnItsSide(const TextStyle& style, ColorRef textColor,
                                               ColorRef shadowColor)
{
    Label1.SetFontName(VerticalFontName(style));
    PictureT.Clear();
    TakeFontFrom(Label1, PictureT);
    const QSizeF block = Label1.SizeMm();
    PictureT.SetSizeMm(block.width() + italicAllowance_, block.height());
    // The shadow lacks the italic allowance; s up before the turn is s down
    // after it.
    const int s = ShadowOffsetPx();
    PrintShadowAndText(style.IsOn(ToggleShadow), PictureT, textColor, shadowColor, block, {s, -s});
}
