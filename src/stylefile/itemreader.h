#pragma once

#include <QString>
#include <optional>

// Reads a text item by item, the way style files and kespath.txt are read:
// - blanks before an item are skipped;
// - an item that begins with a double quote runs to the next double quote,
//   commas and blanks included, and the quotes are not part of it;
// - any other item runs to the next comma or line end, its trailing blanks
//   dropped; the comma or line end is passed over;
// - an empty line is one empty item;
// - reading past the end fails.
class ItemReader
{
public:
    explicit ItemReader(QString text) : text_(std::move(text)) {}

    std::optional<QString> Next();
    bool AtEnd() const { return position_ >= text_.size(); }

private:
    bool AtLineEnd() const;
    // Passes over a comma or a line end (CR LF, CR or LF), if one is next.
    void SkipDelimiter();

    QString text_;
    qsizetype position_ = 0;
};
