#pragma once

#include <QString>
#include <QStringList>

// The fonts as the renderers draw them: the Windows font names that layouts
// and style files use resolve to installed fonts of the same metrics, and a
// bold asked of a family without a bold face thickens its glyphs at every
// size. Call once after the application object exists, before any drawing.
void SetUpFonts();

// The family that a font name resolves to, under the name the platform's font
// list gives it (which depends on the locale).
QString ResolvedFamily(const QString& fontName);

// The installed family a font is asked for by: the name itself when a family
// of that name is installed, else the first installed substitute, else the
// name, for the font system to match. Asked by an installed family, the
// toolkit finds it at once; asked by a name it lacks, it sorts every font
// against the name, for each script, before it takes the substitute.
QString InstalledFamily(const QString& fontName);

// The screen's fonts as the font list shows them: each family once, under
// the name the platform gives it, sorted without regard to case.
QStringList ScreenFontFamilies();

// A family name without the foundry the platform adds in brackets when a
// family comes from several ("Nimbus Sans [urw]" is "Nimbus Sans").
QString FamilyWithoutFoundry(const QString& name);

// The user-interface font of the window, and so the font that the text starts with.
inline const QString DefaultUiFontName = QStringLiteral("ＭＳ Ｐゴシック");

// Reads the system's font configuration and its font lists, which takes a
// few milliseconds; the toolkit finds them read when it first needs a font.
// Safe on any thread.
void ReadFontConfiguration();
