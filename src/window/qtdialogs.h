#pragma once

#include "window/dialogs.h"

// The dialogs as the user sees them.
class QtDialogs : public Dialogs
{
public:
    std::optional<ColorRef> ChooseColor(QWidget* parent, ColorRef initial) override;
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override;
    void ShowFailure(QWidget* parent, const QString& text, const QString& title) override;
    bool AskOkCancel(QWidget* parent, const QString& text) override;
    std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& filter,
                                             int typeIndex) override;

private:
    // The save dialog opens where the user last chose to save in this run,
    // as the platform's own does; at first in the user's pictures, never in
    // the folder the program was started in, which may be its own and go
    // with it when it is installed again.
    QString lastSaveFolder_;
};
