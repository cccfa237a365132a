#include "window/folders.h"

#include "platform/userfolder.h"
#include "stylefile/codepage932.h"
#include "stylefile/itemreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace
{
// kespath.txt needs one short line; more is not read.
constexpr qint64 MaxKespathBytes = 64 * 1024;

// The base folder that kespath.txt in the root names, when it names
// something that exists.
std::optional<QString> KespathBase(const QString& root)
{
    QFile kespath(root + QStringLiteral("kespath.txt"));
    if (!QFileInfo(kespath).isFile() || !kespath.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QString> item = KespathItem(kespath.read(MaxKespathBytes));
    if (!item || item->isEmpty() || !QFileInfo::exists(*item))
        return std::nullopt;
    // Used as it stands: a base folder is meant to end with "/", as the root does.
    return item;
}

QString CreatedFolder(const QString& path)
{
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}
} // namespace

std::optional<QString> KespathItem(const QByteArray& bytes)
{
    return ItemReader(DecodeCp932(bytes)).Next();
}

FolderPlaces FolderPlaces::OfThisProcess()
{
    FolderPlaces places;
    places.programFolder = QCoreApplication::applicationDirPath();
    // QUILLO_ROOT_FOLDER stands in for the drive's root: for a portable
    // install, or a test that must not write at "/".
    places.root = qEnvironmentVariable("QUILLO_ROOT_FOLDER");
    if (places.root.isEmpty())
        places.root = QStorageInfo(places.programFolder).rootPath();
    if (!places.root.endsWith(u'/'))
        places.root += u'/';
    places.appDataFolder = QString::fromStdString(platform::ApplicationDataFolder());
    places.dataHomeFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    places.installed =
        IsInstalledProgram(places.programFolder, QCoreApplication::applicationFilePath());
    return places;
}

bool IsInstalledProgram(const QString& programFolder, const QString& programPath)
{
    if (!programFolder.endsWith(QStringLiteral("/lib/quillo")))
        return false;
    const QFileInfo link(programFolder + QStringLiteral("/../../bin/") +
                         QFileInfo(programPath).fileName());
    return link.isSymLink() &&
           link.canonicalFilePath() == QFileInfo(programPath).canonicalFilePath();
}

Folders ResolveFolders(const FolderPlaces& places)
{
    Folders folders;
    const std::optional<QString> kespathBase = KespathBase(places.root);
    folders.UserFolder = places.appDataFolder + u'/' + QFileInfo(places.programFolder).fileName();
    if (!QFileInfo::exists(folders.UserFolder) && !QDir().mkpath(folders.UserFolder))
        folders.problems
            << QStringLiteral("cannot create the user folder %1").arg(folders.UserFolder);

    const QString perUserData = places.dataHomeFolder + QStringLiteral("/Quillo_Data");
    if (places.installed && !kespathBase) {
        folders.DataFolder = perUserData;
        if (!QFileInfo::exists(perUserData) && !QDir().mkpath(perUserData))
            folders.problems << QStringLiteral("cannot create the data folder %1").arg(perUserData);
        return folders;
    }
    // A data folder that exists is kept even when it cannot be written: its
    // styles still list and open, and a save reports its failure.
    folders.DataFolder =
        CreatedFolder(kespathBase.value_or(places.root) + QStringLiteral("Quillo_Data"));
    if (!QFileInfo(folders.DataFolder).isDir()) {
        folders.problems << QStringLiteral("cannot create the data folder %1; using %2")
                                .arg(folders.DataFolder, perUserData);
        QDir().mkpath(perUserData);
        folders.DataFolder = perUserData;
    }
    return folders;
}
