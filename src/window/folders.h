#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where the program looks for its folders. Tests give temporary places.
struct FolderPlaces {
    QString programFolder;  // the folder of the executable, no trailing "/"
    QString root;           // the mount point of the program folder's file system, ending in "/"
    QString appDataFolder;  // the user's application-data folder ($XDG_CONFIG_HOME)
    QString dataHomeFolder; // the user's data folder ($XDG_DATA_HOME)
    // Installed for every user of the machine (the package, cmake --install),
    // rather than a copy run from a folder of its own.
    bool installed = false;

    static FolderPlaces OfThisProcess();
};

struct Folders {
    QString UserFolder; // per user: the autosave file, the hand-off images
    QString DataFolder; // the named styles; no trailing "/"
    // What did not go as planned, for one line each on stderr.
    QStringList problems;
};

// The first item of kespath.txt's bytes, or nothing when it holds none.
std::optional<QString> KespathItem(const QByteArray& bytes);

// Whether the program lies where an install puts it: PREFIX/lib/quillo, with
// PREFIX/bin/NAME a link to it.
bool IsInstalledProgram(const QString& programFolder, const QString& programPath);

// The folder steps of start-up: the base folder (the root, or the first item
// of kespath.txt in the root when it names something that exists), the user
// folder, and the data folder, each created when missing. Only a data folder
// that does not exist and cannot be created falls back to one in the user's
// data folder; one that exists is kept even when it cannot be written.
//
// An installed program is shared by the users of the machine, and one user's
// folder at the root (made by root, say) would hide every other user's
// styles: it keeps them in the user's data folder, and never makes a folder
// at the root. A kespath.txt at the root still names a shared folder.
Folders ResolveFolders(const FolderPlaces& places);
