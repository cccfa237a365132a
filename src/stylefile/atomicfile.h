#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file so that it is never seen half-written: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the
// temporary file then replaces the old one in one rename. A failed or
// interrupted write leaves the old file as it was. Returns an empty string,
// or what went wrong.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);
