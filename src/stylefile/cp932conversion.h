#pragma once

#include <QByteArray>
#include <QString>

// The system's own conversion of code page 932: glibc's iconv on Linux,
// WideCharToMultiByte and MultiByteToWideChar on Windows. Both give the same
// bytes for every character.

// A character the code page lacks becomes one "?".
QByteArray ConvertToCp932(const QString& text);

// A byte sequence that is no character becomes U+FFFD.
QString ConvertFromCp932(const QByteArray& bytes);
