// Code page 932 through glibc's iconv, whose "CP932" holds Microsoft's
// extensions (plain "SHIFT_JIS" lacks ①, 髙 and ～).
#include "stylefile/cp932conversion.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace
{
// One conversion descriptor, closed when it goes out of scope.
class Converter
{
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at a sequence it cannot
    // convert, leaving in and out at that place. glibc's iconv converts the
    // rest of its input again at every sequence it rejects, so it is given
    // short windows of the input: a rejection costs a window, not the text.
    bool Convert(const char*& in, std::size_t& inLeft, QByteArray& out)
    {
        constexpr std::size_t Window = 64;
        char buffer[4 * Window];
        while (inLeft > 0) {
            const std::size_t window = std::min(inLeft, Window);
            std::size_t windowLeft = window;
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t result =
                iconv(handle_, const_cast<char**>(&in), &windowLeft, &to, &toLeft);
            out.append(buffer, static_cast<qsizetype>(to - buffer));
            const bool lastWindow = window == inLeft;
            inLeft -= window - windowLeft;
            if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
                continue;
            // A character cut by the window's end starts the next window;
            // one cut by the input's end cannot be converted.
            if (errno == EINVAL && !lastWindow)
                continue;
            return false;
        }
        return true;
    }

private:
    iconv_t handle_;
};

// The length of the UTF-8 sequence that begins with this byte.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}
} // namespace

QByteArray ConvertToCp932(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Converter converter("CP932", "UTF-8");
    QByteArray out;
    if (!converter.Valid())
        return out;
    out.reserve(utf8.size());
    const char* in = utf8.constData();
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    while (!converter.Convert(in, inLeft, out)) {
        const std::size_t skip = std::min(inLeft, Utf8Length(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        out.append('?');
    }
    return out;
}

QString ConvertFromCp932(const QByteArray& bytes)
{
    Converter converter("UTF-8", "CP932");
    QByteArray utf8;
    if (!converter.Valid())
        return {};
    utf8.reserve(bytes.size() * 2);
    const char* in = bytes.constData();
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    while (!converter.Convert(in, inLeft, utf8)) {
        ++in;
        --inLeft;
        utf8.append("\xEF\xBF\xBD");
    }
    return QString::fromUtf8(utf8);
}
