// The real dialog adapter with the toolkit's own dialogs, offscreen: what the
// save dialog offers and what it gives back.
#include "export/exportfile.h"
#include "window/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Answers the next save dialog as a user would, once it is up.
void WhenTheDialogIsUp(std::function<void(QFileDialog&)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(10);
}

struct Seen {
    QStringList filters;
    QString selectedFilter;
    bool confirmsOverwrite = true;
    QString folder;
};

// Picks the type and the file in the dialog; records what it showed first.
void Choose(Seen& seen, const QString& path, int type)
{
    WhenTheDialogIsUp([&seen, path, type](QFileDialog& dialog) {
        seen.filters = dialog.nameFilters();
        seen.selectedFilter = dialog.selectedNameFilter();
        seen.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        seen.folder = dialog.directory().absolutePath();
        dialog.selectNameFilter(dialog.nameFilters()[type - 1]);
        // Typed into the name box, as a user does: selectFile() leaves the box
        // alone once it has the focus, and the dialog would then only open
        // the folder.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own accept, as its Save button
    });
}
} // namespace

TEST(QtDialogsSave, OffersTheTypesOpensOnTheOneGivenAndGivesBackThePathAndType)
{
    QTemporaryDir dir;
    QtDialogs dialogs;
    Seen seen;
    // The fourth type shares its pattern with the third; the choice still
    // tells them apart.
    Choose(seen, dir.filePath("card"), ExportTransparentPng);
    const auto choice = dialogs.ChooseSaveFile(nullptr, ExportFilter, ExportJpeg);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(seen.filters, (QStringList{"BMPファイル (*.bmp)", "JPGファイル (*.jpg)",
                                         "PNGファイル (*.png)", "透過PNG (*.png)"}));
    EXPECT_EQ(seen.selectedFilter, "JPGファイル (*.jpg)");
    // The program asks about overwriting itself, after the extension is added.
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_EQ(choice->path, dir.filePath("card"));
    EXPECT_EQ(choice->typeIndex, 4);
}

TEST(QtDialogsSave, OpensWhereTheUserLastChoseToSave)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("images");
    QtDialogs dialogs;
    Seen first;
    Choose(first, dir.filePath("images/card"), ExportBmp);
    ASSERT_TRUE(dialogs.ChooseSaveFile(nullptr, ExportFilter, ExportBmp));
    EXPECT_NE(first.folder, dir.filePath("images"));
    Seen second;
    Choose(second, dir.filePath("images/other"), ExportBmp);
    ASSERT_TRUE(dialogs.ChooseSaveFile(nullptr, ExportFilter, ExportBmp));
    EXPECT_EQ(second.folder, dir.filePath("images"));
}

TEST(QtDialogsSave, FirstOpensInTheUsersPicturesNotWhereTheProgramStarted)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("写真");
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + home.filePath("写真").toUtf8() + "\"\n");
    dirs.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QtDialogs dialogs;
    Seen seen;
    Choose(seen, home.filePath("写真/card"), ExportBmp);
    ASSERT_TRUE(dialogs.ChooseSaveFile(nullptr, ExportFilter, ExportBmp));
    qputenv("XDG_CONFIG_HOME", configHome);
    EXPECT_EQ(seen.folder.toStdString(), home.filePath("写真").toStdString());
}

TEST(QtDialogsSave, CancellingGivesNothing)
{
    QtDialogs dialogs;
    WhenTheDialogIsUp([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.ChooseSaveFile(nullptr, ExportFilter, ExportBmp).has_value());
}
