// Numbers the program writes back as text read back as the same value under
// every locale: ctest runs this suite under C, en_US, de_DE and ja_JP (LC_ALL).
#include "stylefile/stylefile.h"
#include "support/form1fixture.h"
#include "support/missing.h"

#include <QComboBox>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <clocale>
#include <memory>

namespace
{
// Runs only when the locale named in LC_ALL is the one the C library has active; otherwise the
// suite reports it as missing.
class LocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray requested = qgetenv("LC_ALL");
        // A null locale argument only queries the current locale, without changing it.
        const char* active = std::setlocale(LC_ALL, nullptr);
        if (requested.isEmpty() || !active || requested != active)
            QUILLO_MISSING("the locale \"" + requested.toStdString() +
                           "\" (install locales and generate it)");
    }

    // Each form gets the same fakes and temporary places, and is loaded before it is returned.
    std::unique_ptr<Form1> Start(const QString& commandLine = QString())
    {
        auto form =
            std::make_unique<Form1>(dialogs, desktop, callerWindows, temporary.places, commandLine);
        form->Load();
        return form;
    }

    QString UserFile(const QString& name) const
    {
        return temporary.places.appDataFolder + "/quillo/" + name;
    }

    // Only the size varies between the files it writes, so a difference in rendering comes from
    // the size alone; each call overwrites the same "style" file.
    QString WriteStyle(const QString& size)
    {
        StyleFileFields fields;
        fields.fontName = QStringLiteral("IPAGothic");
        fields.sizeText = size;
        fields.text = QStringLiteral("数");
        fields.colors = TextStyle::InitialColors();
        const QString path = temporary.dir.filePath("style");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SerializeStyleFile(fields));
        return path;
    }

    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCallerWindows callerWindows;
};
} // namespace

TEST_F(LocaleTest, TheAutosaveGivesBackTheSizeAsTyped)
{
    for (const QString size : {"1234.5", "12.5", "1000"}) {
        auto form = Start();
        form->SetSizeText(size);
        form->show();
        // Closing is what writes the autosave; the reset destroys this form before the next one
        // reads it.
        form->close();
        form.reset();
        // The text must come back as typed, for example "1234.5", with no group separator and no
        // locale decimal comma.
        EXPECT_EQ(Start()->ComboFS1->currentText(), size);
    }
}

TEST_F(LocaleTest, AStyleFilesHalfSizeShowsAndRendersAsAHalf)
{
    auto form = Start();
    form->ReadStyleFile(WriteStyle(QStringLiteral("12.5")));
    EXPECT_EQ(form->ComboFS1->currentText(), "12.5");
    // A copy, so later renders cannot change the reference image.
    const QImage halfSize = form->Renderer().Picture1.Image().copy();
    form->SetSizeText(QStringLiteral("12"));
    EXPECT_NE(form->Renderer().Picture1.Image(), halfSize);
    form->SetSizeText(QStringLiteral("12.5"));
    // Since 12 renders differently and 12.5 renders the same again, the half is used when drawing
    // and is not dropped.
    EXPECT_EQ(form->Renderer().Picture1.Image(), halfSize);
}

TEST_F(LocaleTest, SunveysSizeReachesTheFieldAndItsStyleFileUngrouped)
{
    auto form = Start(QStringLiteral("sunvey 1000"));
    EXPECT_EQ(form->ComboFS1->currentText(), "1000");
    form->show();
    form->close();
    QFile sunveyLast(UserFile("sunveylast"));
    ASSERT_TRUE(sunveyLast.open(QIODevice::ReadOnly));
    // The style file written on close holds "1000" as the size text, ungrouped.
    EXPECT_EQ(ParseStyleFile(sunveyLast.readAll()).sizeText, QStringLiteral("1000"));
}

TEST_F(LocaleTest, TheRenderToolReadsAStyleFilesSizeAsTheSizeOption)
{
    const QString style = WriteStyle(QStringLiteral("12.5"));
    const auto render = [&](const QStringList& arguments, const QString& output) {
        QProcess tool;
        tool.start(QStringLiteral(QUILLO_RENDER_PATH), arguments + QStringList{"-o", output});
        // Waits up to 60 seconds; on a failing exit code, the tool's error output is printed.
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QImage(output);
    };
    const QImage fromFile = render({"--style", style}, temporary.dir.filePath("a.png"));
    const QImage fromOption = render({"--text", "数", "--font", "IPAGothic", "--size", "12.5"},
                                     temporary.dir.filePath("b.png"));
    ASSERT_FALSE(fromFile.isNull());
    // Equal images show that the style file's size of 12.5 reaches the tool just as --size 12.5
    // does.
    EXPECT_EQ(fromFile, fromOption);
}
