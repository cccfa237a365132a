#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The caller's window as the hand-off needs it, behind one interface so that
// tests stand in for the window system.
class CallerWindowService
{
public:
    virtual ~CallerWindowService() = default;

    virtual bool Activate(const QString& title, std::uint64_t ownWindow) = 0;
    // Sends the copy-data notice to the window of exactly that title; false
    // when there is none or it did not answer in time.
    virtual bool Notify(const QString& title, std::uint64_t ownWindow, const QByteArray& bytes) = 0;
};

// The platform's own windows.
class PlatformCallerWindows : public CallerWindowService
{
public:
    bool Activate(const QString& title, std::uint64_t ownWindow) override;
    bool Notify(const QString& title, std::uint64_t ownWindow, const QByteArray& bytes) override;
};
