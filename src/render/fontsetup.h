#pragma once

#include <QString>

// The Windows font names that layouts and style files use resolve to installed
// fonts of the same metrics. Call once after the application object exists.
void InstallFontSubstitutions();

// The family that a font name resolves to, under the name the platform's font
// list gives it (which depends on the locale).
QString ResolvedFamily(const QString& fontName);

// The user-interface font of the window, and so the font that the text starts with.
inline const QString DefaultUiFontName = QStringLiteral("ＭＳ Ｐゴシック");
