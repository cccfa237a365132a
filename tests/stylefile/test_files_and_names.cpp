/*
 * Checks file writing and folder finding on real temporary files. WriteFileAtomically returns an
 * error string that is empty on success. AtomicFileGroup stages writes under numbers the caller
 * picks, shows none of them until Commit, and reports each Add and each committed file on its own.
 * SaveNameFor turns a typed name into a file name and NamesAFileInFolder judges whether a name can
 * be one. ResolveFolders picks and creates the data and user folders from the places a
 * TemporaryPlaces fixture sets up, following an optional kespath.txt at its root.
 */
#include "stylefile/atomicfile.h"
#include "stylefile/codepage932.h"
#include "stylefile/stylenames.h"
#include "support/form1fixture.h"
#include "window/folders.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
// A missing or unreadable file reads as empty, so a test that must tell those apart uses
// QFile::exists instead.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function, so a failed open returns from this helper only and the
// calling test goes on with the failure recorded.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(AtomicFile, ReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("style");
    Write(path, "old");
    EXPECT_EQ(WriteFileAtomically(path, "new contents"), "");
    EXPECT_EQ(Contents(path), "new contents");
    // Hidden files are listed too, so a leftover temporary file beside the target would show up;
    // only the target may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"style"});
}

// The window's export and named saves write as quillo-render writes: a
// link is written through and stays a link.
TEST(AtomicFile, ALinkIsWrittenThrough)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    Write(dir.filePath("real/style"), "old");
    ASSERT_TRUE(QFile::link("real/style", dir.filePath("link")));
    EXPECT_EQ(WriteFileAtomically(dir.filePath("link"), "new"), "");
    // The relative link target resolves from the link's own folder. After the write the name must
    // still be a link, and the new bytes must be in the file it points at.
    EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());
    EXPECT_EQ(Contents(dir.filePath("real/style")), "new");
}

TEST(AtomicFile, AFailedWriteLeavesNoDebris)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder");
    // A folder in the way and a missing parent folder both give an error. Only files are listed,
    // so the folder made above does not count, but a stray temporary file would.
    EXPECT_NE(WriteFileAtomically(dir.filePath("folder"), "x"), "");
    EXPECT_NE(WriteFileAtomically(dir.filePath("missing/style"), "x"), "");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(AtomicFileGroup, NoNameShowsBeforeTheGroupIsCommittedAndFailuresAreEachTheirOwn)
{
    QTemporaryDir dir;
    Write(dir.filePath("b"), "old");
    QDir(dir.path()).mkdir("folder");
    {
        AtomicFileGroup group;
        EXPECT_FALSE(group.Add(dir.filePath("a"), "first", 1).Failed());
        // A refused Add returns its error and stages nothing, so three Adds leave two entries.
        EXPECT_EQ(group.Add(dir.filePath("folder"), "x", 2).error, "Is a directory");
        EXPECT_FALSE(group.Add(dir.filePath("b"), "second", 3).Failed());
        EXPECT_EQ(group.Size(), 2);
        EXPECT_FALSE(QFile::exists(dir.filePath("a")));
        EXPECT_EQ(Contents(dir.filePath("b")), "old");
        // Until Commit no new name exists and the old file is untouched. Commit then reports the
        // staged entries in the order they were added, with the numbers given to Add, and empties
        // the group.
        const std::vector<AtomicFileGroup::Named> named = group.Commit();
        ASSERT_EQ(named.size(), 2u);
        EXPECT_EQ(named[0].number, 1);
        EXPECT_FALSE(named[0].outcome.Failed());
        EXPECT_EQ(named[1].number, 3);
        EXPECT_FALSE(named[1].outcome.Failed());
        EXPECT_EQ(group.Size(), 0);
        EXPECT_EQ(Contents(dir.filePath("a")), "first");
        EXPECT_EQ(Contents(dir.filePath("b")), "second");
        // A later file that names one the group wrote, by another name, is refused.
        ASSERT_TRUE(QFile::link("a", dir.filePath("to-a")));
        // sameAs gives the number of the entry that already wrote that file, here 1, even though
        // Commit emptied the group; the file keeps its earlier contents.
        EXPECT_EQ(group.Add(dir.filePath("to-a"), "again", 4).sameAs, 1);
        EXPECT_EQ(Contents(dir.filePath("a")), "first");
        // A group never committed leaves nothing behind.
        EXPECT_FALSE(group.Add(dir.filePath("c"), "never", 5).Failed());
    }
    // The uncommitted c went away with the group and no staging file remains, so only the
    // committed files and the link are left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a", "b", "to-a"}));
}

struct NameCase {
    const char* typed;
    const char* saved;
};

class SaveNameTest : public ::testing::TestWithParam<NameCase>
{
};

// As the cases show, a name without any of ? , ; : backslash, slash or double quote comes back
// unchanged, spaces included. A name with any of them has every character widened to its
// full-width form: half-width kana and their sound marks are joined into single full-width kana,
// and a lone mark becomes a full-width mark.
TEST_P(SaveNameTest, ForbiddenCharactersWidenTheWholeName)
{
    EXPECT_EQ(SaveNameFor(QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().saved));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest,
                         ::testing::Values(NameCase{"a?b", "ａ？ｂ"}, NameCase{"memo 1", "memo 1"},
                                           NameCase{"a,b", "ａ，ｂ"}, NameCase{"a;b", "ａ；ｂ"},
                                           NameCase{"10:30", "１０：３０"},
                                           NameCase{"a\\b", "ａ＼ｂ"},
                                           NameCase{"x/y z", "ｘ／ｙ　ｚ"},
                                           NameCase{"ｶﾞｷﾞ:ﾊﾟ", "ガギ：パ"}, NameCase{"ﾞ\"", "゛＂"},
                                           NameCase{"漢字", "漢字"}));

TEST(SaveName, OnlyPlainNamesNameAFile)
{
    // Empty names, the two dot names and anything with a slash or backslash are refused; wildcard
    // characters, a leading dot and a double dot inside a name are accepted.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b"})
        EXPECT_FALSE(NamesAFileInFolder(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"memo", "a*", "?", ".memo", "a..b"})
        EXPECT_TRUE(NamesAFileInFolder(QString::fromUtf8(good))) << good;
}

TEST(Folders, DefaultsToTheRootAndCreatesBothFolders)
{
    TemporaryPlaces temporary;
    // With no kespath.txt the data folder sits directly at root, whose path is joined with no
    // separator and so already ends in one. The user folder goes under the per-user application
    // data folder.
    const Folders folders = ResolveFolders(temporary.places);
    EXPECT_EQ(folders.DataFolder, temporary.places.root + "Quillo_Data");
    EXPECT_EQ(folders.UserFolder, temporary.places.appDataFolder + "/quillo");
    EXPECT_TRUE(QFileInfo(folders.DataFolder).isDir());
    EXPECT_TRUE(QFileInfo(folders.UserFolder).isDir());
    EXPECT_TRUE(folders.problems.isEmpty());
}

// ROOT in dataFolder stands for the fixture's root, which carries its own trailing separator.
struct KespathCase {
    const char* line; // TMP stands for the temporary folder
    const char* dataFolder;
};

class KespathTest : public ::testing::TestWithParam<KespathCase>
{
};

TEST_P(KespathTest, TheFirstItemMovesTheDataFolder)
{
    TemporaryPlaces temporary;
    QDir(temporary.dir.path()).mkdir("styles");
    const QString tmp = temporary.dir.path();
    Write(temporary.places.root + "kespath.txt",
          EncodeCp932(QString::fromUtf8(GetParam().line).replace("TMP", tmp) + "\r\nsecond\r\n"));
    const Folders folders = ResolveFolders(temporary.places);
    const QString expected = QString::fromUtf8(GetParam().dataFolder)
                                 .replace("TMP", tmp)
                                 .replace("ROOT", temporary.places.root);
    EXPECT_EQ(folders.DataFolder, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

// The first item, ended by a comma or the line end, counts only if it names an existing folder,
// and then Quillo_Data is appended to it as text with no separator added. A missing folder, an
// item a comma cuts short, or an empty line leaves the data folder at the root.
INSTANTIATE_TEST_SUITE_P(Lines, KespathTest,
                         ::testing::Values(KespathCase{"TMP/styles/", "TMP/styles/Quillo_Data"},
                                           KespathCase{"TMP/styles", "TMP/stylesQuillo_Data"},
                                           KespathCase{"TMP/nothing/", "ROOTQuillo_Data"},
                                           KespathCase{"TMP/styles/,more",
                                                       "TMP/styles/Quillo_Data"},
                                           KespathCase{"TMP/sty,les/", "ROOTQuillo_Data"},
                                           KespathCase{"", "ROOTQuillo_Data"}));

TEST(Folders, AnUnusableDataFolderFallsBackToTheUsersDataFolder)
{
    TemporaryPlaces temporary;
    // A file bears the data folder's name, so no folder can be made there.
    Write(temporary.places.root + "Quillo_Data", "in the way");
    const Folders folders = ResolveFolders(temporary.places);
    // The data folder moves under the user's data home and is created there, and the move is
    // recorded as exactly one problem.
    EXPECT_EQ(folders.DataFolder, temporary.places.dataHomeFolder + "/Quillo_Data");
    EXPECT_TRUE(QFileInfo(folders.DataFolder).isDir());
    EXPECT_EQ(folders.problems.size(), 1);
}

// An installed program serves every user of the machine: root's run must not
// make a folder at the root that hides the other users' styles.
TEST(Folders, AnInstalledProgramKeepsStylesPerUserAndLeavesTheRootAlone)
{
    for (const bool rootFolderExists : {false, true}) {
        // SCOPED_TRACE tags any failure with the case it came from. Once installed, the data
        // folder is per-user whether or not the root one exists, and the root one is neither made
        // nor removed.
        SCOPED_TRACE(rootFolderExists);
        TemporaryPlaces temporary;
        temporary.places.installed = true;
        if (rootFolderExists)
            QDir().mkdir(temporary.places.root + "Quillo_Data");
        const Folders folders = ResolveFolders(temporary.places);
        EXPECT_EQ(folders.DataFolder, temporary.places.dataHomeFolder + "/Quillo_Data");
        EXPECT_TRUE(QFileInfo(folders.DataFolder).isDir());
        EXPECT_EQ(QFileInfo::exists(temporary.places.root + "Quillo_Data"), rootFolderExists);
        EXPECT_TRUE(folders.problems.isEmpty());
    }
}

TEST(Folders, AnInstalledProgramStillFollowsKespath)
{
    TemporaryPlaces temporary;
    temporary.places.installed = true;
    // filePath keeps the trailing slash, so appending Quillo_Data needs no separator.
    const QString shared = temporary.dir.filePath("shared/");
    QDir().mkpath(shared);
    Write(temporary.places.root + "kespath.txt", shared.toUtf8() + "\r\n");
    EXPECT_EQ(ResolveFolders(temporary.places).DataFolder, shared + "Quillo_Data");
}

TEST(Folders, InstalledIsWhereAnInstallPutsTheProgramWithItsLink)
{
    QTemporaryDir dir;
    const QString prefix = dir.path();
    QDir().mkpath(prefix + "/lib/quillo");
    QDir().mkpath(prefix + "/bin");
    QDir().mkpath(prefix + "/build/quillo");
    Write(prefix + "/lib/quillo/quillo", "program");
    Write(prefix + "/build/quillo/quillo", "program");
    // A program counts as installed only once the sibling bin folder holds a link to it, made here
    // by a relative path. A copy in build/quillo, which that link does not point at, stays
    // uninstalled.
    EXPECT_FALSE(IsInstalledProgram(prefix + "/lib/quillo", prefix + "/lib/quillo/quillo"));
    ASSERT_TRUE(QFile::link("../lib/quillo/quillo", prefix + "/bin/quillo"));
    EXPECT_TRUE(IsInstalledProgram(prefix + "/lib/quillo", prefix + "/lib/quillo/quillo"));
    EXPECT_FALSE(IsInstalledProgram(prefix + "/build/quillo", prefix + "/build/quillo/quillo"));
}
