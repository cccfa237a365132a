#pragma once

#include "window/toolbaricons.h"

#include <QKeyCombination>
#include <array>

class Form1;

// The indices of the toolbar's buttons ImageOp(index), by which the hover
// highlight and the layout know them.
enum ToolbarIndex : int {
    NewCommand = 0,
    ExportCommand = 1,
    PrintCommand = 2,
    CopyCommand = 3,
    HomePageCommand = 4,
    ManualCommand = 5,
    SaveCommand = 9,
    OpenCommand = 10,
    ClosePanelCommand = 20,
    // The preview's own commands, in its context menu and not on the toolbar.
    WholePictureCommand = 30,
    ActualSizeCommand = 31,
    AdvancedSettingsCommand = 32,
};

// The place of the style panel's own close button, which lies on the panel.
inline constexpr int OnThePanel = -1;
// The place of a command with no button: it is in the preview's menu.
inline constexpr int InTheMenu = -2;

// A toolbar command, whole, in one place: the button, its tooltip, its name
// for screen readers, its key and the menu entries are all made from it.
struct ToolbarCommand {
    ToolbarIndex index;
    const char* toolTip;    // what a sighted user reads, and a screen reader says
    int left;               // the button's place on the toolbar in twips, or OnThePanel
    QKeyCombination key;    // none when it has no key
    ToolbarDrawing picture; // none for a command with no button
    void (Form1::*run)();
};

// Every command, in the toolbar's order (Form1::ToolbarCommands).
using ToolbarCommandTable = std::array<ToolbarCommand, 12>;
