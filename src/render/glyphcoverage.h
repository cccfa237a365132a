#pragma once

#include <QFont>
#include <QString>

// Whether some character of the text has no glyph in the font or in any of
// the fonts the platform falls back on: such a character shows as an empty box.
bool HasMissingGlyphs(const QString& text, const QFont& font);
