#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

// A tiny tmpfs mounted at a folder for the length of a test, to make a full
// or read-only disk. Needs the right to mount (root); Usable() says whether
// it is there.
class TinyDisk
{
public:
    TinyDisk(const QString& folder, int kilobytes, bool readOnly = false) : folder_(folder)
    {
        QDir().mkpath(folder);
        QString options = QStringLiteral("size=%1k").arg(kilobytes);
        if (readOnly)
            options += QStringLiteral(",ro");
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {"-t", "tmpfs", "-o", options, "tmpfs", folder}) == 0;
    }
    ~TinyDisk()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {"-l", folder_});
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool Usable() const { return mounted_; }

    // Makes the disk read-only, keeping what it holds.
    bool MakeReadOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", folder_}) == 0;
    }

    // Fills what room is left with one file.
    void Fill() const
    {
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QString folder_;
    bool mounted_ = false;
};
