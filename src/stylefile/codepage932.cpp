#include "codepage932.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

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
    // convert, leaving in and out at that place.
    bool Convert(const char*& in, std::size_t& inLeft, QByteArray& out)
    {
        char buffer[4096];
        while (inLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t result =
                iconv(handle_, const_cast<char**>(&in), &inLeft, &to, &toLeft);
            out.append(buffer, static_cast<qsizetype>(to - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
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

QByteArray EncodeCp932(const QString& text, bool* lossy)
{
    if (lossy)
        *lossy = false;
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
        if (lossy)
            *lossy = true;
    }
    return out;
}

QString DecodeCp932(const QByteArray& bytes)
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
