#include "codepage932.h"

#include "stylefile/cp932conversion.h"
#include "stylefile/cp932lookalikes.h"

#include <QList>

namespace
{
// What a character the code page holds only as a look-alike reads back as,
// when that is no loss to a reader.
char32_t LookAlikeOf(char32_t c)
{
    for (const Cp932LookAlike& lookAlike : Cp932LookAlikes)
        if (lookAlike.kept && c == lookAlike.typed)
            return lookAlike.written;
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
    QByteArray out = ConvertToCp932(text);
    // Some characters are written as another (¥ as a backslash): those count as
    // lost too, whether or not the code page had a place for them.
    if (lossy)
        *lossy = !ReadsBackTheSame(text, DecodeCp932(out));
    return out;
}

QString DecodeCp932(const QByteArray& bytes)
{
    return ConvertFromCp932(bytes);
}
