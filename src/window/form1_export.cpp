// The export of the whole picture to an image file.
#include "window/form1.h"

#include "export/exportfile.h"
#include "window/dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>

void Form1::ExportImage()
{
    const std::optional<Dialogs::SaveChoice> choice =
        dialogs_.ChooseSaveFile(this, ExportFilter, exportTypeIndex_);
    if (!choice || choice->path.isEmpty())
        return;
    exportTypeIndex_ = choice->typeIndex;
    const QString path = WithTypeExtension(choice->path, choice->typeIndex);
    const QFileInfo existing(path);
    if (existing.isFile() &&
        !dialogs_.AskYesNo(this, path + QStringLiteral(" は既に存在します。上書き保存しますか？"),
                           QStringLiteral("保存")))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = choice->typeIndex == ExportTransparentPng
                               ? renderer_.TransparentPicture()
                               : renderer_.Picture1.Image();
    const QString problem = WriteExportFile(picture, path, choice->typeIndex);
    QGuiApplication::restoreOverrideCursor();
    // Every type reports a failure, the bitmap too, with the file and the
    // system's reason: a file that was not written must not pass for saved.
    if (!problem.isEmpty())
        dialogs_.ShowFailure(this,
                             QStringLiteral("%1\n%2\n(%3)").arg(ExportFailureText, path, problem),
                             ExportFailureTitle(choice->typeIndex));
}
