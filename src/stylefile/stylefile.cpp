/*
 * Writes and reads the style file in code page 932. SerializeStyleFile lays out the fixed lines in
 * order: numbers are padded by NumberLine, and the text is marked by EncodeStyleText.
 * ParseStyleFile walks the same order through ItemReader and keeps a value only when it is in
 * range. It then rebuilds the text with DecodeStyleTextLine until [TextEnd].
 */
#include "stylefile.h"

#include "render/numeric.h"
#include "stylefile/codepage932.h"
#include "stylefile/itemreader.h"

#include <QStringList>
#include <cmath>

namespace
{
const QString LineMarker = QStringLiteral("&%$#");
const QString CommaMark = QStringLiteral("#$%&");
const QString TextEnd = QStringLiteral("[TextEnd]");
const QString CrLf = QStringLiteral("\r\n");

// For example, 5 gives " 5 " and -3 gives "-3 ".
QString NumberLine(long long value)
{
    // A blank in front (the minus sign takes its place) and a blank after.
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + u' ';
}

// The size written back as the program writes every number.
QString SizeTextOf(const QString& item)
{
    return NumberText(NumericValue(item));
}

// A whole number, or nothing when the value has none in range.
std::optional<long long> WholeValue(const QString& item, long long low, long long high)
{
    const double value = WholeNumber(NumericValue(item));
    if (!std::isfinite(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high))
        return std::nullopt;
    return static_cast<long long>(value);
}
} // namespace

QString EncodeStyleText(const QString& text)
{
    // For "a,b" CR LF "c" this gives "&%$#a#$%&b" CR LF "&%$#c&%$#". Only the first line gets a
    // leading marker from the outer pair, and the last line also gets a trailing one.
    QString encoded = LineMarker + text + LineMarker;
    encoded.replace(u',', CommaMark);
    encoded.replace(CrLf, CrLf + LineMarker);
    return encoded;
}

QString DecodeStyleTextLine(QString line)
{
    line.replace(CommaMark, QStringLiteral(","));
    line.remove(LineMarker);
    return line;
}

QByteArray SerializeStyleFile(const StyleFileFields& fields, bool* lossy)
{
    // Four empty lines come first, and a comma in the size is written as a dot.
    QStringList lines{QString(),
                      QString(),
                      QString(),
                      QString(),
                      fields.versionLine,
                      fields.fontName,
                      QString(fields.sizeText).replace(u',', u'.')};
    for (int toggle : fields.toggles)
        lines << NumberLine(toggle);
    for (ColorRef color : fields.colors)
        lines << NumberLine(color);
    lines << EncodeStyleText(fields.text) << TextEnd;
    return EncodeCp932(lines.join(CrLf) + CrLf, lossy);
}

StyleFileContent ParseStyleFile(const QByteArray& bytes)
{
    StyleFileContent content;
    ItemReader items(DecodeCp932(bytes.left(MaxStyleFileBytes)));
    std::optional<QString> item;
    // The fifth item is the version line. When it is empty, the file has the older layout and its
    // font line is read but not kept. A file with fewer than five items is not treated as older.
    for (int i = 0; i < 5; ++i)
        item = items.Next();
    const bool olderLayout = item && item->isEmpty();
    std::optional<QString> fontItem = items.Next();
    if (!olderLayout)
        content.fontLine = fontItem;
    if (const auto size = items.Next())
        content.sizeText = SizeTextOf(*size);
    // A toggle outside 0 to 2, or one that is not finite, stays empty so its control keeps its
    // value. Colours accept 0 to 0xFFFFFF.
    for (auto& toggle : content.toggles) {
        if (const auto value = items.Next())
            if (const auto whole = WholeValue(*value, 0, 2))
                toggle = static_cast<int>(*whole);
    }
    for (auto& color : content.colors) {
        if (const auto value = items.Next())
            if (const auto whole = WholeValue(*value, 0, 0xFFFFFF))
                color = static_cast<ColorRef>(*whole);
    }
    const auto firstLine = items.Next();
    if (!firstLine)
        return content;
    // Lines are gathered and joined once: a text of many lines costs one pass.
    QStringList lines{DecodeStyleTextLine(*firstLine)};
    // Reading stops at [TextEnd] or at the last item, and reachedTextEnd tells which.
    while (const auto line = items.Next()) {
        if (*line == TextEnd) {
            content.reachedTextEnd = true;
            break;
        }
        lines << DecodeStyleTextLine(*line);
    }
    content.text = lines.join(CrLf);
    return content;
}
