#include "codepage932.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <utility>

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
// Characters the code page holds only as a look-alike, which is what they
// read back as: no loss to a reader.
constexpr std::array<std::pair<char32_t, char32_t>, 6> LookAlikes{
    {{U'〜', U'～'}, {U'−', U'－'}, {U'‖', U'∥'}, {U'¢', U'￠'}, {U'£', U'￡'}, {U'¬', U'￢'}}};

char32_t LookAlikeOf(char32_t c)
{
    for (const auto& [written, read] : LookAlikes)
        if (c == written)
            return read;
    return c;
}

// Whether each character reads back as itself or its look-alike. The code
// page gives one character for each one written ("?" for those it lacks).
bool ReadsBackTheSame(const QString& text, const QString& readBack)
{
    const QList<uint> written = text.toUcs4();
    const QList<uint> read = readBack.toUcs4();
    if (written.size() != read.size())
        return false;
    for (qsizetype i = 0; i < written.size(); ++i)
        if (read[i] != written[i] && read[i] != LookAlikeOf(written[i]))
            return false;
    return true;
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
    }
    // Some characters are written as another (¥ as a backslash): those count as
    // lost too, whether or not the code page had a place for them.
    if (lossy)
        *lossy = !ReadsBackTheSame(text, DecodeCp932(out));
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
