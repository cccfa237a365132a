// The folders, and the style files read into and written from the controls.
#include "window/form1.h"

#include "stylefile/atomicfile.h"
#include "stylefile/fontchoice.h"
#include "stylefile/settingsfile.h"
#include "stylefile/wholetext.h"
#include "window/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <cstdio>

void Form1::ResolveFolders()
{
    // Each problem found while resolving the folders is printed to standard error, and start-up
    // goes on with the folders returned.
    const Folders folders = ::ResolveFolders(places_);
    UserFolder = folders.UserFolder;
    DataFolder = folders.DataFolder;
    for (const QString& problem : folders.problems)
        std::fprintf(stderr, "quillo: %s\n", qPrintable(problem));
    // In the platform's own form: C:\Quillo_Data\ on Windows.
    LabelAlb->setText(QDir::toNativeSeparators(DataFolder) + QDir::separator());
}

// A missing path, a folder or a file that cannot be opened leaves the controls untouched; at most
// MaxStyleFileBytes are read.
void Form1::ReadStyleFile(const QString& path, TextReplacement how)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const StyleFileContent content = ParseStyleFile(file.read(MaxStyleFileBytes));
    file.close();

    // Held for the rest of the method, around every control change below.
    const RenderBatch batch(*this);
    if (content.fontLine) {
        QStringList entries;
        for (int i = 0; i < ComboFont1->count(); ++i)
            entries << ComboFont1->itemText(i);
        // The font is chosen only from the combo's own entries; when none matches, the current
        // font stays.
        if (const auto entry = ChooseFontEntry(*content.fontLine, entries))
            SelectFont(entries[*entry]);
    }
    if (content.sizeText)
        SetSizeText(*content.sizeText);
    // Only the fields the file gives are changed; an absent toggle or colour keeps its current
    // value.
    for (std::size_t i = 0; i < Check2.size(); ++i)
        if (content.toggles[i])
            Check2[i]->SetValue(*content.toggles[i]);
    for (std::size_t i = 0; i < CommandCo1.size(); ++i)
        if (content.colors[i])
            CommandCo1[i]->SetColor(*content.colors[i]);
    if (content.text)
        SetText(*content.text, how);
}

StyleFileFields Form1::StyleFields() const
{
    const TextStyle style = CurrentStyle();
    StyleFileFields fields;
    // Drops the banner caption's first four characters.
    fields.versionLine = LabelVVer[0]->text().mid(4);
    fields.fontName = style.FontName;
    fields.sizeText = style.FontSizeText;
    fields.toggles = style.Toggles;
    fields.colors = style.Colors;
    fields.text = style.Text;
    return fields;
}

QString Form1::WriteStyleFile(const QString& path, bool* lossy) const
{
    return WriteFileAtomically(path, SerializeStyleFile(StyleFields(), lossy));
}

// Writes the autosave first, then either the whole text or nothing, then the settings. The first
// failure stops the sequence and is reported once.
void Form1::WriteAutosaveFile()
{
    QString path = UserFolder + QStringLiteral("/quillo.ini");
    const QString wholeTextPath = UserFolder + u'/' + WholeTextFileName;
    const StyleFileFields fields = StyleFields();
    bool lossy = false;
    const QByteArray autosave = SerializeStyleFile(fields, &lossy);
    QString problem = WriteFileAtomically(path, autosave);
    // The whole text, only when the autosave could not hold it.
    if (problem.isEmpty() && lossy)
        problem = WriteFileAtomically(wholeTextPath, WholeTextFile(autosave, fields.text));
    else if (problem.isEmpty())
        QFile::remove(wholeTextPath);
    if (problem.isEmpty()) {
        // The path is switched so that a failure message names the settings file.
        path = UserFolder + u'/' + SettingsFileName;
        problem = WriteUserSettings();
    }
    if (problem.isEmpty())
        return;
    std::fprintf(stderr, "quillo: cannot write the autosave file %s: %s\n", qPrintable(path),
                 qPrintable(problem));
    // Unattended runs report only to standard error.
    if (unattended_)
        return;
    dialogs_.ShowFailure(
        this, QStringLiteral("現在の設定を保存できませんでした。\n%1\n(%2)").arg(path, problem),
        QStringLiteral("終了"));
}

void Form1::ReadAutosaveFile()
{
    const QString path = UserFolder + QStringLiteral("/quillo.ini");
    // Settings come first, so the style file's rendering already uses them.
    ReadUserSettings();
    ReadStyleFile(path);
    QFile autosave(path);
    QFile wholeText(UserFolder + u'/' + WholeTextFileName);
    // Both files must open; otherwise the text read from the autosave stays as it is.
    if (!wholeText.open(QIODevice::ReadOnly) || !autosave.open(QIODevice::ReadOnly))
        return;
    // The whole text replaces the autosave's text only when WholeTextFor accepts it for this
    // autosave.
    if (const std::optional<QString> text =
            WholeTextFor(autosave.read(MaxStyleFileBytes), wholeText.read(MaxStyleFileBytes)))
        SetText(*text);
}
