#include "numeric.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
// An input method commits digits, point and signs in their full-width forms;
// they are read as the plain ones.
QChar Plain(QChar c)
{
    const char16_t code = c.unicode();
    if ((code >= u'０' && code <= u'９') || code == u'．' || code == u'＋' || code == u'－')
        return QChar(char16_t(code - (u'０' - u'0')));
    return c;
}
} // namespace

double NumericValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string number;
    if (i < n && (Plain(text[i]) == u'+' || Plain(text[i]) == u'-')) {
        if (Plain(text[i]) == u'-')
            number += '-';
        ++i;
    }
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < n; ++i) {
        const QChar c = Plain(text[i]);
        if (c >= u'0' && c <= u'9') {
            number += static_cast<char>(c.unicode());
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            number += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto parsed = std::from_chars(first, last, value, std::chars_format::fixed);
    if (parsed.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched when it is out of range. In
        // fixed notation only a non-zero digit before the point can overflow;
        // anything else is a tiny fraction that rounds to zero.
        const bool negative = number.front() == '-';
        const std::string whole = number.substr(0, number.find('.'));
        if (whole.find_first_of("123456789") == std::string::npos)
            return negative ? -0.0 : 0.0;
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    return value;
}

double WholeNumber(double value)
{
    // nearbyint rounds in the current mode, which is round-to-nearest-even
    // unless someone changed it; the program never does.
    return std::nearbyint(value);
}

QString NumberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString FormatTenths(double value)
{
    QString text = QString::number(value, 'f', 1);
    if (text.startsWith(u"0."))
        text.remove(0, 1);
    else if (text.startsWith(u"-0."))
        text.remove(1, 1);
    return text;
}
