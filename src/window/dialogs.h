#pragma once

#include "render/colorref.h"

#include <QString>
#include <optional>

class QWidget;

// The modal dialogs of the window, behind one interface so that tests can
// answer them. A dialog the user cancels answers nothing (or false).
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual std::optional<ColorRef> ChooseColor(QWidget* parent, ColorRef initial) = 0;
    // A question with Yes and No and the exclamation icon; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& title) = 0;
    // A failure, with the critical icon and an OK button.
    virtual void ShowFailure(QWidget* parent, const QString& text, const QString& title) = 0;
    // A question with OK and Cancel and no icon, titled as the program; true for OK.
    virtual bool AskOkCancel(QWidget* parent, const QString& text) = 0;

    struct SaveChoice {
        QString path;
        int typeIndex = 1; // counted from 1 in the filter's order
    };
    // The save dialog, opened on the type given and with an empty name. The
    // filter alternates labels and patterns: "BMPファイル|*.bmp|...". It does
    // not confirm overwriting.
    virtual std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& filter,
                                                     int typeIndex) = 0;
};
