/*
 * Shows the toolkit's modal dialogs: each call blocks in its dialog and turns the answer into an
 * optional or a bool, with nullopt or false for a cancel. Only the save dialog keeps state between
 * calls, the folder last saved into.
 */
#include "window/qtdialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

std::optional<ColorRef> QtDialogs::ChooseColor(QWidget* parent, ColorRef initial)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
    // The colour dialog returns an invalid colour on Cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::ShowFailure(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::AskOkCancel(QWidget* parent, const QString& text)
{
    // The box takes its title from the parent window, or none without one.
    QMessageBox box(QMessageBox::NoIcon, parent ? parent->windowTitle() : QString(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

namespace
{
// The user's pictures folder, else documents, else home: where a first
// picture is saved.
QString FirstSaveFolder()
{
    for (const auto location :
         {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
} // namespace

std::optional<Dialogs::SaveChoice> QtDialogs::ChooseSaveFile(QWidget* parent, const QString& filter,
                                                             int typeIndex)
{
    // "label|pattern|label|pattern" becomes Qt's "label (pattern);;...".
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    // Example: "Text|*.txt|PNG|*.png" gives "Text (*.txt)" and "PNG (*.png)"; a last label with no
    // pattern after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        nameFilters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    QFileDialog dialog(parent);
    dialog.setDirectory(lastSaveFolder_.isEmpty() ? FirstSaveFolder() : lastSaveFolder_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog asks nothing about an existing file; the chosen name comes back as it is.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilters);
    // typeIndex counts from 1; outside 1..count the dialog keeps its own first choice.
    if (typeIndex >= 1 && typeIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[typeIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only an accepted choice moves the remembered folder; a cancel leaves it.
    lastSaveFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
    // The filter back as a 1-based index, or 0 when the selected filter is none of these, as
    // indexOf gives -1.
    return SaveChoice{dialog.selectedFiles().front(),
                      static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1};
}
