/*
 * Tests Form1 started with a caller's keyword on its command line: the size and direction it takes
 * over from the last autosave, its banner label, and the files and notices written when it closes.
 * Every window in a test shares the same fake dialogs, desktop and caller windows, and the same
 * temporary folders. Because of that sharing, one window's close leaves an autosave that the next
 * Start reads. The fake caller windows record each activate and notify call as a string, so the
 * calls and their order can be compared as a list.
 */
#include "support/form1fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <memory>

namespace
{
// A window started with a command line, over folders that earlier runs may
// have left an autosave file in.
class CallerTest : public ::testing::Test
{
protected:
    std::unique_ptr<Form1> Start(const QString& commandLine)
    {
        // Load runs before the window is returned, so each test sees the window as it is after
        // start-up.
        auto form =
            std::make_unique<Form1>(dialogs, desktop, callerWindows, temporary.places, commandLine);
        form->Load();
        return form;
    }

    // Leaves an autosave file with this size and text.
    void LeaveAutosave(const QString& size, const QString& text = QStringLiteral("前回"))
    {
        // An empty command line gives a plain window. Showing it and then closing it runs the
        // window's closing path, which writes the autosave that the next Start reads.
        const auto form = Start(QString());
        form->SetSizeText(size);
        form->SetText(text);
        form->show();
        form->close();
    }

    QByteArray Contents(const QString& name) const
    {
        // Files live under appDataFolder/quillo. A missing or unreadable file reads as empty, so
        // tests check that a file is absent with isEmpty.
        QFile file(temporary.places.appDataFolder + "/quillo/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCallerWindows callerWindows;
};
} // namespace

// An autosaved 32 is raised to 50 in pallado mode, but an autosaved 60 is kept as it is, so the
// mode sets a minimum rather than a fixed size.
TEST_F(CallerTest, PalladoRaisesASmallSizeTo50)
{
    LeaveAutosave(QStringLiteral("32"));
    EXPECT_EQ(Start(QStringLiteral("pallado"))->ComboFS1->currentText(), "50");
    LeaveAutosave(QStringLiteral("60"));
    const auto form = Start(QStringLiteral("pallado"));
    EXPECT_EQ(form->ComboFS1->currentText(), "60");
    EXPECT_FALSE(form->LabelLnk->isHidden());
    EXPECT_EQ(form->LabelLnk->text(), "[ ♪Palladoに置く文字画像を作成 ]");
}

// On the first run, "sunvey -40" sets size 40 horizontally and keeps the autosaved text. Closing
// writes sunveylast, and the next sunvey start takes its text "スタンプ" over a newer autosave. A
// positive 12.5 gives vertical text.
TEST_F(CallerTest, SunveySetsSizeAndDirectionOverItsOwnStyleFile)
{
    LeaveAutosave(QStringLiteral("20"), QStringLiteral("自動保存"));
    auto form = Start(QStringLiteral("sunvey -40"));
    EXPECT_EQ(form->ComboFS1->currentText(), "40");
    EXPECT_EQ(form->Check2[ToggleVertical]->Value(), 0);
    EXPECT_EQ(form->CurrentStyle().Text, "自動保存");
    form->SetText(QStringLiteral("スタンプ"));
    form->show();
    form->close(); // writes sunveylast
    form.reset();

    LeaveAutosave(QStringLiteral("20"), QStringLiteral("自動保存"));
    form = Start(QStringLiteral("sunvey 12.5"));
    EXPECT_EQ(form->CurrentStyle().Text, "スタンプ");
    EXPECT_EQ(form->ComboFS1->currentText(), "12.5");
    EXPECT_EQ(form->Check2[ToggleVertical]->Value(), 1);
}

TEST_F(CallerTest, OrvaneGetsBothFilesAndTheNotice)
{
    // With the caller's window present, closing activates it and then sends it a six-byte notice,
    // in that order.
    callerWindows.present = {"♪Orvane[Kestrune♪アプリ]"};
    const auto form = Start(QStringLiteral("orvane"));
    form->SetText(QStringLiteral("渡す"));
    form->show();
    form->close();
    EXPECT_EQ(callerWindows.calls,
              (QStringList{"activate ♪Orvane[Kestrune♪アプリ]",
                           "notify ♪Orvane[Kestrune♪アプリ] 31 32 33 5f 31 00"}));
    const QByteArray handover = Contents("handover.sys");
    EXPECT_TRUE(handover.startsWith("BM"));
    EXPECT_EQ(Contents("orvane.sys"), handover);
    // handover.sys is a BMP whose pixels, converted to RGB32, equal the window's rendered picture;
    // orvane.sys holds the same bytes.
    EXPECT_EQ(QImage::fromData(handover).convertToFormat(QImage::Format_RGB32),
              form->Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32));
}

// With no caller window present, activation is still attempted, but no notice follows. Both files
// are still written.
TEST_F(CallerTest, ACallerThatIsGoneStillGetsItsFilesButNoNotice)
{
    const auto form = Start(QStringLiteral("wendrik"));
    form->show();
    form->close();
    EXPECT_EQ(callerWindows.calls, QStringList{"activate ♪Wendrik[Kestrune♪アプリ]"});
    EXPECT_FALSE(Contents("wendrik.sys").isEmpty());
    EXPECT_FALSE(Contents("handover.sys").isEmpty());
}

TEST_F(CallerTest, AnUnknownCommandLineWritesOnlyTheCommonFile)
{
    // Keywords must match exactly: a capitalised name or a trailing space is not recognised, so
    // the banner stays hidden, no caller is contacted and only the common handover.sys is written.
    for (const char* line : {"Orvane", "orvane "}) {
        const auto form = Start(QString::fromUtf8(line));
        EXPECT_TRUE(form->LabelLnk->isHidden());
        form->show();
        form->close();
    }
    EXPECT_TRUE(callerWindows.calls.isEmpty());
    EXPECT_FALSE(Contents("handover.sys").isEmpty());
    EXPECT_TRUE(Contents("orvane.sys").isEmpty());
}

// With no command line there is nothing to hand over, but the settings file is still written on
// close.
TEST_F(CallerTest, AnEmptyCommandLineWritesNoHandOffFile)
{
    const auto form = Start(QString());
    form->show();
    form->close();
    EXPECT_TRUE(Contents("handover.sys").isEmpty());
    EXPECT_FALSE(Contents("quillo.ini").isEmpty());
}
