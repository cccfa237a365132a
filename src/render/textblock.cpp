#include "textblock.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

QStringList SplitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

bool IsVerticalFontName(const QString& name)
{
    return name.startsWith(u'@');
}

QString BaseFontName(const QString& name)
{
    return IsVerticalFontName(name) ? name.mid(1) : name;
}

qsizetype LineCountOf(const QString& text)
{
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    }
    return lines;
}

TextBlockLayout LayOutBlock(const QString& text, const FontRequest& requested,
                            const Resolution& resolution)
{
    if (resolution.scale != 1) {
        // Measured at 1x, every length the scale's times that, and drawn in
        // the font the scale's times as large: the block lies as at 1x.
        TextBlockLayout layout = LayOutBlock(text, requested, resolution.OneX());
        FontRequest base = requested;
        base.name = BaseFontName(requested.name);
        layout.font = base.ToQFont(resolution);
        layout.lineHeight *= resolution.scale;
        layout.ascent *= resolution.scale;
        layout.width *= resolution.scale;
        for (qsizetype i = 0; i < qsizetype(layout.verticalLines.size()); ++i)
            layout.verticalLines[std::size_t(i)] = LayOutVerticalLine(
                layout.lines[i], layout.font, layout.lineHeight, requested.uprightDigits);
        return layout;
    }
    TextBlockLayout layout;
    FontRequest base = requested;
    base.name = BaseFontName(requested.name);
    layout.font = base.ToQFont(resolution);
    layout.lines = SplitLines(text);
    const QFontMetricsF metrics(layout.font);
    layout.lineHeight = static_cast<int>(std::ceil(metrics.height()));
    layout.ascent = static_cast<int>(std::ceil(metrics.ascent()));
    double widest = 0.0;
    if (IsVerticalFontName(requested.name)) {
        layout.verticalLines.reserve(static_cast<std::size_t>(layout.lines.size()));
        for (const QString& line : std::as_const(layout.lines)) {
            layout.verticalLines.push_back(
                LayOutVerticalLine(line, layout.font, layout.lineHeight, requested.uprightDigits));
            widest = std::max(widest, layout.verticalLines.back().advance);
        }
    } else {
        for (const QString& line : std::as_const(layout.lines))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // An empty block is as wide as a caret, so that every picture sized from
    // it has a size the platform accepts.
    layout.width = std::max(1, static_cast<int>(std::ceil(widest)));
    return layout;
}

int LineHeightOf(const QString& fontName, double sizePt, const Resolution& resolution)
{
    // The vertical variant has the line height of the font itself.
    FontRequest regular;
    regular.name = BaseFontName(fontName);
    regular.sizePt = sizePt;
    const QFontMetricsF metrics(regular.ToQFont(resolution.OneX()));
    return resolution.scale * static_cast<int>(std::ceil(metrics.height()));
}
