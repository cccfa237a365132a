#include "window/callerwindowservice.h"

#include "platform/callerwindows.h"

bool PlatformCallerWindows::Activate(const QString& title, std::uint64_t ownWindow)
{
    return platform::ActivateWindowByTitle(title.toStdString(), ownWindow);
}

bool PlatformCallerWindows::Notify(const QString& title, std::uint64_t ownWindow,
                                   const QByteArray& bytes)
{
    const auto target = platform::FindWindowByTitle(title.toStdString());
    if (!target)
        return false;
    return platform::SendCopyData(*target, ownWindow, 0,
                                  std::vector<char>(bytes.begin(), bytes.end()));
}
