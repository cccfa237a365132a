#pragma once

#include <QIcon>
#include <QSize>

class QPainter;

// The program's own artwork, drawn in code so that it stays editable here:
// 48 x 48 toolbar icons mostly in white on the banner's #404040, the glyphs
// of the bold, italic and underline toggles, and the window's icon.

// The icons are drawn at the pixels they are shown at, so they stay sharp on a
// scaled screen; their sizes are in the window's own (logical) pixels.

// A toolbar picture, drawn in white on the 48 x 48 grid.
using ToolbarDrawing = void (*)(QPainter&);
void DrawNewIcon(QPainter& p);
void DrawOpenIcon(QPainter& p);
void DrawSaveIcon(QPainter& p);
void DrawCopyIcon(QPainter& p);
void DrawExportIcon(QPainter& p);
void DrawPrintIcon(QPainter& p);
void DrawHomePageIcon(QPainter& p);
void DrawManualIcon(QPainter& p);
void DrawCloseIcon(QPainter& p);

// A toolbar button's icon: the drawing on the banner's colour.
QIcon ToolbarIcon(ToolbarDrawing draw);
inline constexpr QSize ToolbarIconSize{48, 48};

// The glyph of toggle 0 (a bold B, 9 x 9), 1 (a slanted I, 13 x 9) or
// 2 (an underlined U, 9 x 11): black, on a transparent ground.
QIcon ToggleGlyph(int toggle);
QSize ToggleGlyphSize(int toggle);

// The program's icon at a size, as the window and the desktop's menu show it.
QImage WindowIconImage(int size);
// The window's icon: that picture at every size below.
QIcon WindowIcon();
// The sizes the desktop's icon theme gets.
inline constexpr int WindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
