/*
 * Carries out the window's dialogs with Qt's standard colour dialog and message boxes. A cancelled
 * colour choice gives no answer, and the warning box answers true only for Yes.
 */
#include "app/qtdialogs.h"

#include <QColorDialog>
#include <QMessageBox>

std::optional<ColorRef> QtDialogs::ChooseColor(QWidget* parent, ColorRef initial)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
    // QColorDialog returns an invalid colour when the user cancels.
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
