#pragma once

#include <QByteArray>
#include <QString>

// Text files (style files, kespath.txt) are in code page 932, the Japanese
// Windows code page: Shift_JIS with Microsoft's extensions. glibc's iconv
// calls it "CP932"; plain "SHIFT_JIS" lacks characters such as ① and 髙.

// Encodes text; a character the code page cannot hold becomes "?", as the
// Windows conversion does. *lossy, when given, tells whether some character
// reads back as another ("?", or a backslash for ¥); a look-alike such as ～ for 〜
// is no loss.
QByteArray EncodeCp932(const QString& text, bool* lossy = nullptr);

// Decodes bytes; a byte sequence that is no character becomes U+FFFD.
QString DecodeCp932(const QByteArray& bytes);
