// Code page 932 through Windows' own conversion, giving the bytes that glibc's
// iconv gives on Linux: one "?" for a character the code page lacks (also for
// one outside the 16-bit plane, which UTF-16 writes in two halves), none of
// Windows' "best fit" guesses (é would become e), and the few characters that
// iconv writes as a look-alike written so here too.
#include "stylefile/cp932conversion.h"
#include "stylefile/cp932lookalikes.h"

#include <windows.h>

namespace
{
constexpr UINT CodePage = 932;

wchar_t AsWritten(char16_t c)
{
    for (const Cp932LookAlike& lookAlike : Cp932LookAlikes)
        if (c == lookAlike.typed)
            return static_cast<wchar_t>(lookAlike.written);
    return static_cast<wchar_t>(c);
}

// One character of code page 932 (one byte, or a lead and a trail byte), or
// nothing when the bytes are no character.
bool DecodeOne(const char* bytes, int count, wchar_t& character)
{
    return MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes, count, &character, 1) == 1;
}
} // namespace

QByteArray ConvertToCp932(const QString& text)
{
    std::wstring wide;
    wide.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            wide += L'?';
            ++i;
        } else if (c.isSurrogate()) {
            wide += L'?';
        } else {
            wide += AsWritten(c.unicode());
        }
    }
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                           nullptr, 0, "?", nullptr);
    QByteArray bytes(length, '\0');
    WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length,
                        "?", nullptr);
    return bytes;
}

QString ConvertFromCp932(const QByteArray& bytes)
{
    // A character at a time, as iconv reads: a byte that starts no character
    // becomes U+FFFD, and reading goes on at the next byte.
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        wchar_t character = 0;
        const bool lead = IsDBCSLeadByteEx(CodePage, static_cast<BYTE>(bytes[i])) != 0;
        if (lead && i + 1 < bytes.size() && DecodeOne(bytes.constData() + i, 2, character)) {
            text += QChar(static_cast<char16_t>(character));
            i += 2;
        } else if (!lead && DecodeOne(bytes.constData() + i, 1, character)) {
            text += QChar(static_cast<char16_t>(character));
            ++i;
        } else {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
        }
    }
    return text;
}
