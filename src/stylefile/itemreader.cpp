/*
 * Hands out one item per Next call: blanks are skipped, a quoted or plain item is read, then
 * SkipDelimiter steps past one comma or line end so that the next call starts on the following
 * item.
 */
#include "itemreader.h"

namespace
{
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}
} // namespace

bool ItemReader::AtLineEnd() const
{
    return position_ < text_.size() && (text_[position_] == u'\r' || text_[position_] == u'\n');
}

void ItemReader::SkipDelimiter()
{
    if (position_ >= text_.size())
        return;
    if (text_[position_] == u',') {
        ++position_;
    } else if (text_[position_] == u'\r') {
        ++position_;
        // CR LF counts as one line end, so a Windows line end yields no extra empty item.
        if (position_ < text_.size() && text_[position_] == u'\n')
            ++position_;
    } else if (text_[position_] == u'\n') {
        ++position_;
    }
}

std::optional<QString> ItemReader::Next()
{
    if (AtEnd())
        return std::nullopt;
    while (position_ < text_.size() && IsBlank(text_[position_]))
        ++position_;
    if (position_ < text_.size() && text_[position_] == u'"') {
        const qsizetype start = position_ + 1;
        qsizetype end = text_.indexOf(u'"', start);
        if (end < 0)
            end = text_.size();
        QString item = text_.mid(start, end - start);
        // With no closing quote the item ran to the text's end, and min keeps position_ from
        // passing the size.
        position_ = std::min(end + 1, text_.size());
        // Whatever stands between the closing quote and the next delimiter
        // belongs to no item.
        while (position_ < text_.size() && text_[position_] != u',' && !AtLineEnd())
            ++position_;
        SkipDelimiter();
        return item;
    }
    const qsizetype start = position_;
    while (position_ < text_.size() && text_[position_] != u',' && !AtLineEnd())
        ++position_;
    qsizetype end = position_;
    // Trailing blanks are trimmed, never past start: "ab  ,x" gives "ab".
    while (end > start && IsBlank(text_[end - 1]))
        --end;
    SkipDelimiter();
    return text_.mid(start, end - start);
}
