#pragma once

#include "fontrequest.h"
#include "textblock.h"

#include <QSizeF>
#include <optional>

// Label1: a hidden label of automatic size whose width and height are those of
// its caption laid out as a block in its font. The block is measured once per
// change of caption or font, however often the size is read.
class MeasuringLabel
{
public:
    explicit MeasuringLabel(Resolution resolution) : resolution_(resolution) {}
    void SetResolution(Resolution resolution);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }

    void SetFontName(const QString& name);
    // A size the platform cannot use is refused and the previous one stays.
    bool SetFontSize(double sizePt);
    void SetBold(bool on) { SetAttribute(&FontRequest::bold, on); }
    void SetItalic(bool on) { SetAttribute(&FontRequest::italic, on); }
    void SetUnderline(bool on) { SetAttribute(&FontRequest::underline, on); }
    void SetStrikeout(bool on) { SetAttribute(&FontRequest::strikeout, on); }
    void SetUprightDigits(int digits);
    const FontRequest& Font() const { return font_; }

    QSize SizePx() const;
    QSizeF SizeMm() const;

private:
    void SetAttribute(bool FontRequest::*attribute, bool on);
    void Invalidate() { layout_.reset(); }

    Resolution resolution_;
    QString caption_ = QStringLiteral("*");
    FontRequest font_;
    mutable std::optional<TextBlockLayout> layout_;
};

// LabelHGet: a one-line label in regular weight and upright style whose height
// is the line height of a font.
class LineHeightLabel
{
public:
    explicit LineHeightLabel(Resolution resolution) : resolution_(resolution) {}
    void SetResolution(Resolution resolution) { resolution_ = resolution; }

    void SetFont(const QString& name, double sizePt);
    int HeightPx() const;

private:
    Resolution resolution_;
    QString name_;
    double sizePt_ = 12.0;
};
