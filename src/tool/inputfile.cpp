/*
 * Reads a named file or standard input whole, refusing one over the limit. Every error names what
 * is read and where from. The identity comes from the open handle before reading, and it is empty
 * for anything but an ordinary file.
 */
#include "tool/inputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

namespace
{
// Reads to the end of the stream, or until it holds more than the limit.
std::optional<QByteArray> ReadUpTo(QFile& file, qint64 limit)
{
    QByteArray bytes;
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        // A request never passes limit + 1 bytes in all, so one byte past the limit is enough to
        // detect an oversize file.
        const QByteArray chunk = file.read(std::min(Chunk, limit + 1 - bytes.size()));
        // An empty read means the end or an error. The caller checks the error before the size.
        if (chunk.isEmpty())
            return bytes;
        bytes += chunk;
        if (bytes.size() > limit)
            return std::nullopt;
    }
}
} // namespace

std::optional<InputFile> ReadInput(const QString& path, qint64 limit, QString& error,
                                   const char* what)
{
    const QString name = path == u"-" ? QStringLiteral("standard input") : u'"' + path + u'"';
    QFile file;
    bool opened = false;
    if (path == u"-") {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else if (!QFileInfo(path).isDir()) {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        error = QStringLiteral("cannot read the %1 %2").arg(QLatin1String(what), name);
        return std::nullopt;
    }
    InputFile input;
    input.identity = IdentityOfOpenFile(file.handle());
    std::optional<QByteArray> bytes = ReadUpTo(file, limit);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read the %1 %2: %3")
                    .arg(QLatin1String(what), name, file.errorString());
        return std::nullopt;
    }
    if (!bytes) {
        // Whole MiB, rounded down: 8388608 shows as 8.
        error = QStringLiteral("the %1 %2 is larger than %3 MiB")
                    .arg(QLatin1String(what), name)
                    .arg(limit >> 20);
        return std::nullopt;
    }
    input.bytes = std::move(*bytes);
    return input;
}

bool IsUtf8(const QByteArray& bytes)
{
    // With Stateless, a sequence cut off at the end also counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}
