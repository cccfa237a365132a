/*
 * Drives the window's file panel through the form and recording dialogs of Form1Test, then checks
 * what lands in the data folder and what the panel shows. Each test puts a name in TextAlb, opens
 * the panel with ShowFilePanel and acts with Command1_Click, where 0 is the panel's main action
 * and 1 deletes. The checks show that ShowFilePanel(9) gives the save caption and
 * ShowFilePanel(10) the open caption. The dialogs record every question asked and take their
 * answers from yesNoAnswers. A test that leaves yesNoAnswers empty expects No. Which content a
 * file holds is proved by clearing the text, opening the file and reading CurrentStyle().Text.
 */
#include "support/form1fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace
{
class FilePanelTest : public Form1Test
{
protected:
    // The form is shown so that the PictureM0 visibility checks mean something. The starting text
    // is what every first save writes, and later edits are compared against it.
    FilePanelTest()
    {
        form.show();
        form.SetText(QStringLiteral("保存する文"));
    }

    // Builds a path inside the data folder by plain joining, so a name holding ".." or "/" lands
    // outside the folder.
    QString InData(const QString& name) const { return form.DataFolder + "/" + name; }

    // The name is set before the panel is shown and the action is run with the panel open, so this
    // is one complete save.
    void SaveAs(const QString& name)
    {
        form.TextAlb->setText(name);
        form.ShowFilePanel(9);
        form.Command1_Click(0);
    }

    // Collects the list's entries in display order, so an exact list comparison also checks that
    // nothing else, such as a folder, was listed.
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < form.FileAlb->count(); ++i)
            names << form.FileAlb->item(i)->text();
        return names;
    }
};
} // namespace

TEST_F(FilePanelTest, AForbiddenCharacterWidensTheWholeNameAndTheSaveClosesThePanel)
{
    SaveAs("a?b");
    // The single '?' makes the name widen as a whole: "a?b" becomes "ａ？ｂ", and the b is widened
    // too even though it is allowed.
    EXPECT_EQ(form.TextAlb->text(), "ａ？ｂ");
    EXPECT_TRUE(QFile::exists(InData("ａ？ｂ")));
    EXPECT_FALSE(form.PictureM0->isVisible());
    EXPECT_EQ(Listed(), QStringList{"ａ？ｂ"});
    EXPECT_EQ(form.Command1[0]->text(), "保存");
    // The vertical caption carries a leading ideographic space before the action name.
    EXPECT_EQ(form.LabelVVer[2]->text(), "　保存");
}

TEST_F(FilePanelTest, TheOpenPanelShowsItsCaptionsWhole)
{
    form.ShowFilePanel(10);
    for (const QLabel* caption : {form.LabelAlb, form.LabelM}) {
        // A caption must be at least as wide as its text's advance in its own font, or the text
        // would be clipped.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()))
            << caption->text().toStdString();
        EXPECT_GE(caption->height(), caption->fontMetrics().height());
    }
}

TEST_F(FilePanelTest, OverwritingAsksFirst)
{
    SaveAs("memo");
    form.SetText(QStringLiteral("新しい文"));
    // No answers are queued, so the overwrite is refused and the panel stays open for another try.
    SaveAs("memo"); // answered No
    EXPECT_EQ(dialogs.questions, QStringList{"保存: memo は既に存在します。上書き保存しますか？"});
    EXPECT_TRUE(form.PictureM0->isVisible());
    // The text is cleared before opening, so the loaded text is the only possible source of
    // "保存する文".
    form.SetText(QString());
    form.ShowFilePanel(10);
    form.Command1_Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "保存する文");

    // One Yes is queued, so only the next question is accepted.
    dialogs.yesNoAnswers = {true};
    form.SetText(QStringLiteral("新しい文"));
    SaveAs("memo");
    EXPECT_FALSE(form.PictureM0->isVisible());
    form.SetText(QString());
    form.ShowFilePanel(10);
    form.Command1_Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "新しい文");
}

TEST_F(FilePanelTest, DeletingTakesTheCompanionFolderWithItsFiles)
{
    SaveAs("memo");
    QDir data(form.DataFolder);
    data.mkpath("memo.files");
    for (const char* name : {"memo.files/a.png", "memo.files/b.txt"})
        QFile(InData(name)).open(QIODevice::WriteOnly);
    form.ShowFilePanel(10);
    // With no answer queued the deletion is refused and the style file stays.
    form.Command1_Click(1); // answered No
    EXPECT_TRUE(QFile::exists(InData("memo")));

    dialogs.yesNoAnswers = {true};
    form.Command1_Click(1);
    EXPECT_EQ(dialogs.questions.last(), "削除: memo を削除しますか？");
    EXPECT_FALSE(QFile::exists(InData("memo")));
    EXPECT_FALSE(QFileInfo::exists(InData("memo.files")));
    EXPECT_TRUE(Listed().isEmpty());
    // Unlike a save, a deletion leaves the panel open and the name in the box.
    EXPECT_TRUE(form.PictureM0->isVisible());
    EXPECT_EQ(form.TextAlb->text(), "memo");
}

// A name that begins with a point is an ordinary style name here too.
TEST_F(FilePanelTest, ADotNameIsListedOpenedAskedAboutAndDeleted)
{
    SaveAs(".memo");
    ASSERT_TRUE(QFile::exists(InData(".memo")));
    form.ShowFilePanel(10);
    EXPECT_EQ(Listed(), QStringList{".memo"});
    form.SetText(QStringLiteral("別の文"));
    SaveAs(".memo"); // answered No
    EXPECT_EQ(dialogs.questions, QStringList{"保存: .memo は既に存在します。上書き保存しますか？"});
    form.SetText(QString());
    form.TextAlb->setText(".memo");
    form.ShowFilePanel(10);
    form.Command1_Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "保存する文");
    dialogs.yesNoAnswers = {true};
    form.TextAlb->setText(".memo");
    form.ShowFilePanel(10);
    form.Command1_Click(1);
    EXPECT_FALSE(QFile::exists(InData(".memo")));
}

TEST_F(FilePanelTest, DeletingNeverReachesThroughALinkedCompanionFolder)
{
    SaveAs("memo");
    const QString elsewhere = temporary.dir.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    QFile(elsewhere + "/keep.png").open(QIODevice::WriteOnly);
    // The companion folder here is a link to a folder outside the data folder. Deleting must
    // remove the link itself and leave the target's files alone.
    ASSERT_TRUE(QFile::link(elsewhere, InData("memo.files")));
    dialogs.yesNoAnswers = {true};
    form.ShowFilePanel(10);
    form.Command1_Click(1);
    EXPECT_FALSE(QFile::exists(InData("memo")));
    EXPECT_TRUE(QFile::exists(elsewhere + "/keep.png"));
    EXPECT_FALSE(QFileInfo(InData("memo.files")).isSymLink());
}

TEST_F(FilePanelTest, ACompanionFolderWithASubfolderRemains)
{
    SaveAs("memo");
    // The subfolder shows that the companion's plain files are removed but the folder is not
    // emptied recursively.
    QDir(form.DataFolder).mkpath("memo.files/sub");
    QFile(InData("memo.files/a.png")).open(QIODevice::WriteOnly);
    dialogs.yesNoAnswers = {true};
    form.ShowFilePanel(10);
    form.Command1_Click(1);
    EXPECT_FALSE(QFile::exists(InData("memo.files/a.png")));
    EXPECT_TRUE(QFileInfo::exists(InData("memo.files/sub")));
}

TEST_F(FilePanelTest, OpeningAMissingNameChangesNothingAndClosesThePanel)
{
    form.TextAlb->setText("nothing here");
    form.ShowFilePanel(10);
    form.Command1_Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "保存する文");
    EXPECT_FALSE(form.PictureM0->isVisible());
    // A missing name gives no question at all, not even a failure to open.
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(FilePanelTest, NamesWithAPathNeverReachOutsideTheDataFolder)
{
    // A style file beside the data folder, which a name with ".." would reach.
    form.SetText(QStringLiteral("外"));
    // WriteStyleFile returns an empty string on success, and this places a real style file one
    // level above the data folder.
    ASSERT_EQ(form.WriteStyleFile(form.DataFolder + "/../outside"), "");
    form.SetText(QStringLiteral("中"));
    for (const char* name : {"../outside", "..", ".", "a/b"}) {
        form.TextAlb->setText(name);
        form.ShowFilePanel(10);
        form.Command1_Click(0);
        EXPECT_EQ(form.CurrentStyle().Text, "中") << name;
        // Yes is queued before each delete, so only a name that is refused before any question
        // keeps the questions list empty.
        dialogs.yesNoAnswers = {true};
        form.Command1_Click(1);
    }
    EXPECT_TRUE(QFile::exists(form.DataFolder + "/../outside"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(FilePanelTest, AnEmptyNameDoesNothing)
{
    form.TextAlb->clear();
    form.ShowFilePanel(9);
    form.Command1_Click(0);
    // An empty name neither saves nor closes the panel.
    EXPECT_TRUE(form.PictureM0->isVisible());
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(FilePanelTest, AFailedSaveSaysSoAndKeepsThePanelAndTheName)
{
    // A folder with the same name makes the file write fail.
    QDir(form.DataFolder).mkdir("taken");
    SaveAs("taken");
    ASSERT_EQ(dialogs.failures.size(), 1);
    EXPECT_TRUE(dialogs.failures.front().startsWith("保存: "));
    EXPECT_TRUE(form.PictureM0->isVisible());
    EXPECT_EQ(form.TextAlb->text(), "taken");
}

TEST_F(FilePanelTest, ASaveThatWouldLoseCharactersWarnsFirst)
{
    form.SetText(QStringLiteral("絵文字😀"));
    // "😀" cannot be kept in the saved file, so the save first asks whether to go on. With No it
    // writes nothing.
    SaveAs("emoji"); // answered No
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_FALSE(QFile::exists(InData("emoji")));
    dialogs.yesNoAnswers = {true};
    SaveAs("emoji");
    EXPECT_TRUE(QFile::exists(InData("emoji")));
}

TEST_F(FilePanelTest, PickingANameOffersItAndEnterActs)
{
    SaveAs("memo");
    // The folder shows that the list holds style files only.
    QDir(form.DataFolder).mkdir("folder");
    form.TextAlb->setText("other");
    form.ShowFilePanel(10);
    EXPECT_EQ(Listed(), QStringList{"memo"});
    QListWidgetItem* item = form.FileAlb->item(0);
    QTest::mouseClick(form.FileAlb->viewport(), Qt::LeftButton, {},
                      form.FileAlb->visualItemRect(item).center());
    EXPECT_EQ(form.TextAlb->text(), "memo");
    EXPECT_EQ(form.TextAlb->selectedText(), "memo");
    EXPECT_TRUE(form.PictureM0->isVisible());
    form.SetText(QString());
    // Shift+Return in the name box runs the open action, the same as the panel's main button.
    QTest::keyClick(form.TextAlb, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form.CurrentStyle().Text, "保存する文");
    EXPECT_FALSE(form.PictureM0->isVisible());
}

TEST_F(FilePanelTest, TheToolbarOffersTheTextAsAName)
{
    form.SetText(QStringLiteral("ABCD\r\nEFGHIJ"));
    form.TextAlb->clear();
    QTest::mouseClick(form.ImageOp[9], Qt::LeftButton, {}, QPoint(5, 5));
    // The toolbar proposes the text as a name with its line break dropped and cut to eight
    // characters: "ABCD" plus "EFGH".
    EXPECT_EQ(form.TextAlb->text(), "ABCDEFGH");
    EXPECT_EQ(form.Command1[0]->text(), "保存");
    form.TextAlb->setText("memo");
    QTest::mouseClick(form.ImageOp[20], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(form.ImageOp[9], Qt::LeftButton, {}, QPoint(5, 5));
    // A name already in the box is kept rather than replaced by the text.
    EXPECT_EQ(form.TextAlb->text(), "memo");
    QTest::mouseClick(form.ImageOp[10], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form.Command1[0]->text(), "開く");
    EXPECT_EQ(form.LabelVVer[2]->text(), "　開く");
}
