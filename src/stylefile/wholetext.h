#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The autosave is in code page 932, which the sibling programs read, and
// loses what that page lacks (an emoji, ♡ become "?"). The whole text is kept
// beside it in UTF-8, tied to the very bytes of the autosave it was written
// with: a file the siblings or the user wrote since is not overruled.

// The name of that file, beside the autosave.
inline const QString WholeTextFileName = QStringLiteral("quillo-text.utf8");

// The contents of that file for an autosave and the text it could not hold.
QByteArray WholeTextFile(const QByteArray& autosave, const QString& text);

// The text the file keeps, when the autosave is still the one it was written
// with; nothing otherwise.
std::optional<QString> WholeTextFor(const QByteArray& autosave, const QByteArray& file);
