#pragma once

#include "render/colorref.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The style file format: four empty lines, the version line, the font line,
// the size line, eight toggle lines, five colour lines, the encoded text and
// "[TextEnd]", every line ending in CR LF, in code page 932.

// What the writer takes from the window.
struct StyleFileFields {
    QString versionLine; // the banner from its fifth character: " 21.00     "
    QString fontName;
    QString sizeText;
    std::array<int, 8> toggles{};
    std::array<ColorRef, 5> colors{};
    QString text; // lines separated by CR LF
};

// The file's bytes; *lossy tells whether a character could not be held.
QByteArray SerializeStyleFile(const StyleFileFields& fields, bool* lossy = nullptr);

// What a file asks of the controls, in file order. A value that is missing,
// or that its control would refuse, is empty: that control keeps its value.
struct StyleFileContent {
    // Empty in the older layout, whose font line is read and ignored.
    std::optional<QString> fontLine;
    std::optional<QString> sizeText; // already written back in its shortest form
    std::array<std::optional<int>, 8> toggles;
    std::array<std::optional<ColorRef>, 5> colors;
    std::optional<QString> text;
    bool reachedTextEnd = false;
};

// Reads a style file's bytes by the item rule. Never fails: a file that ends
// early gives what it held up to there.
StyleFileContent ParseStyleFile(const QByteArray& bytes);

// The text's lines as the file holds them, and back.
QString EncodeStyleText(const QString& text);
QString DecodeStyleTextLine(QString line);

// The largest style file that is read; what lies beyond is not looked at.
inline constexpr qint64 MaxStyleFileBytes = 16 * 1024 * 1024;
