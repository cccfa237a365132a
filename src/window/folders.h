#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where the program looks for its folders. Tests give temporary places.
struct FolderPlaces {
    QString programFolder;  // the folder of the executable, no trailing "/"
    QString root;           // the mount point of the program folder's file system, ending in "/"
    QString appDataFolder;  // the user's application-data folder ($XDG_CONFIG_HOME)
    QString dataHomeFolder; // the user's data folder ($XDG_DATA_HOME), for the fallback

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

// The folder steps of start-up: the base folder (the root, or the first item
// of kespath.txt in the root when it names something that exists), the user
// folder, and the data folder, each created when missing. Only a data folder
// that does not exist and cannot be created falls back to one in the user's
// data folder; one that exists is kept even when it cannot be written.
Folders ResolveFolders(const FolderPlaces& places);
