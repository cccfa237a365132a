#pragma once

#include "window/callerwindowservice.h"

#include <QStringList>

// Records the hand-off's requests; the caller's window is there when its
// title is in present.
class FakeCallerWindows : public CallerWindowService
{
public:
    QStringList present;
    QStringList calls; // "activate TITLE" and "notify TITLE HEX"

    bool Activate(const QString& title, std::uint64_t) override
    {
        calls << QStringLiteral("activate ") + title;
        return present.contains(title);
    }

    bool Notify(const QString& title, std::uint64_t, const QByteArray& bytes) override
    {
        if (!present.contains(title))
            return false;
        calls << QStringLiteral("notify ") + title + u' ' + QString::fromLatin1(bytes.toHex(' '));
        return true;
    }
};
