#include "stylefile/stylenames.h"

namespace
{
bool IsHalfWidthKatakana(QChar c)
{
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}
} // namespace

QString ToFullWidth(const QString& text)
{
    QString wide;
    wide.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u' ') {
            wide += QChar(0x3000);
            ++i;
        } else if (c.unicode() >= 0x21 && c.unicode() <= 0x7E) {
            wide += QChar(c.unicode() + 0xFEE0);
            ++i;
        } else if (IsHalfWidthKatakana(c)) {
            // A run of half-width kana: compatibility composition widens them
            // and joins ｶﾞ into ガ. A voiced mark left alone becomes the
            // spacing mark, as the Windows conversion gives it.
            qsizetype end = i;
            while (end < text.size() && IsHalfWidthKatakana(text[end]))
                ++end;
            QString run = text.mid(i, end - i).normalized(QString::NormalizationForm_KC);
            run.replace(QChar(0x3099), QChar(0x309B));
            run.replace(QChar(0x309A), QChar(0x309C));
            wide += run;
            i = end;
        } else {
            wide += c;
            ++i;
        }
    }
    return wide;
}

QString SaveNameFor(const QString& typed)
{
    QString name = typed;
    for (QChar forbidden : ForbiddenNameCharacters) {
        if (name.contains(forbidden))
            name = ToFullWidth(name);
    }
    name.replace(u'\\', QStringLiteral("￥"));
    return name;
}

bool NamesAFileInFolder(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
           name != u"..";
}
