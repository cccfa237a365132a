#include "stylefile/wholetext.h"

#include <QCryptographicHash>

namespace
{
// The first line: the digest of the autosave the text belongs to.
QByteArray DigestLine(const QByteArray& autosave)
{
    return QByteArrayLiteral("sha256 ") +
           QCryptographicHash::hash(autosave, QCryptographicHash::Sha256).toHex() + '\n';
}
} // namespace

QByteArray WholeTextFile(const QByteArray& autosave, const QString& text)
{
    return DigestLine(autosave) + text.toUtf8();
}

std::optional<QString> WholeTextFor(const QByteArray& autosave, const QByteArray& file)
{
    const QByteArray digest = DigestLine(autosave);
    if (!file.startsWith(digest))
        return std::nullopt;
    return QString::fromUtf8(file.mid(digest.size()));
}
