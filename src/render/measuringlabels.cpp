/*
 * Keeps a label's caption, font request and resolution; each setter drops the cached block layout
 * only when its value changes, so SizePx lays the block out at most once per change, and SizeMm
 * converts that result through the resolution. LineHeightLabel caches nothing and asks
 * LineHeightOf on each read.
 */
#include "measuringlabels.h"

void MeasuringLabel::SetCaption(const QString& caption)
{
    if (caption != caption_) {
        caption_ = caption;
        Invalidate();
    }
}

void MeasuringLabel::SetFontName(const QString& name)
{
    if (name != font_.name) {
        font_.name = name;
        Invalidate();
    }
}

bool MeasuringLabel::SetFontSize(double sizePt)
{
    if (!IsUsableFontSize(sizePt, resolution_))
        return false;
    if (sizePt != font_.sizePt) {
        font_.sizePt = sizePt;
        Invalidate();
    }
    return true;
}

void MeasuringLabel::SetUprightDigits(int digits)
{
    if (digits != font_.uprightDigits) {
        font_.uprightDigits = digits;
        Invalidate();
    }
}

void MeasuringLabel::SetResolution(Resolution resolution)
{
    // Only dots per inch are compared, so a resolution alike in that keeps both the old value and
    // the layout.
    if (resolution.dotsPerInch != resolution_.dotsPerInch) {
        resolution_ = resolution;
        Invalidate();
    }
}

void MeasuringLabel::SetAttribute(bool FontRequest::*attribute, bool on)
{
    if (font_.*attribute != on) {
        font_.*attribute = on;
        Invalidate();
    }
}

QSize MeasuringLabel::SizePx() const
{
    if (!layout_)
        layout_ = LayOutBlock(caption_, font_, resolution_);
    return layout_->SizePx();
}

QSizeF MeasuringLabel::SizeMm() const
{
    const QSize px = SizePx();
    return {resolution_.PxToMm(px.width()), resolution_.PxToMm(px.height())};
}

void LineHeightLabel::SetFont(const QString& name, double sizePt)
{
    name_ = name;
    // An unusable size is dropped silently, keeping the previous one (12 pt at first).
    if (IsUsableFontSize(sizePt, resolution_))
        sizePt_ = sizePt;
}

int LineHeightLabel::HeightPx() const
{
    return LineHeightOf(name_, sizePt_, resolution_);
}
