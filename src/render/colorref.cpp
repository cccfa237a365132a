/*
 * Converts colours to and from #RRGGBB text by packing six hex digits into one 24-bit number, then
 * splitting it into the ColorRef's bytes.
 */
#include "colorref.h"

namespace
{
// The value of a hexadecimal digit, or -1.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

std::optional<ColorRef> ColorFromHex(QStringView text)
{
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    int rgb = 0;
    for (const QChar c : text.mid(1)) {
        const int digit = HexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts four bits in: #12ab34 gives 0x12ab34, and RgbColor's masks take red
        // 0x12 from rgb >> 16.
        rgb = rgb << 4 | digit;
    }
    return RgbColor(rgb >> 16, rgb >> 8, rgb);
}

QString HexOf(ColorRef c)
{
    // Zero-padded to six lower-case digits: red 1 alone gives #010000.
    return QStringLiteral("#%1").arg((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c), 6, 16,
                                     QChar(u'0'));
}
