#pragma once

#include <QStringList>
#include <optional>

// The entry of the font list that a style file's font line selects, or none
// (the selection then stays as it was):
// - a line holding "メイリオ" selects the last entry exactly equal to it;
// - a line of more than four characters selects the entry of that name, or
//   of another name of the same family;
// - a shorter line is a legacy index into the list, written by old versions.
std::optional<int> ChooseFontEntry(const QString& fontLine, const QStringList& entries);
