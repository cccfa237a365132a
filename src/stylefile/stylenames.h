#pragma once

#include <QString>

// Names of the style files in the data folder, as the panel takes them.

// The characters a saved name may not hold: the ten of "\/:,;*?<>|" and the
// double quote.
inline const QString ForbiddenNameCharacters = QStringLiteral("\\/:,;*?<>|\"");

// The narrow-to-wide conversion: ASCII to its full-width forms, the space to
// the ideographic space, half-width katakana to full-width with the voiced
// marks joined to their kana.
QString ToFullWidth(const QString& text);

// The name a style is saved under: the whole name made full-width when it
// holds a forbidden character, and no backslash left.
QString SaveNameFor(const QString& typed);

// Whether a typed name can name a file directly inside the data folder: no
// path separator, not "." or "..". Wildcards are ordinary characters.
bool NamesAFileInFolder(const QString& name);
