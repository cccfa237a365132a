#include "stylefile/atomicfile.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("a folder of that name exists");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("the file is read-only");
    QTemporaryFile temporary(target.absolutePath() + u'/' + u'.' + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return temporary.errorString();
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return temporary.errorString();
    if (::fsync(temporary.handle()) != 0)
        return QStringLiteral("the data could not be flushed to the disk");
    // A file of our own making gets the usual permissions, not the private
    // ones of a temporary file.
    temporary.setPermissions(target.exists() ? QFile(path).permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    temporary.setAutoRemove(false);
    return {};
}
