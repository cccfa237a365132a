#include "window/callerwindowservice.h"

#include "platform/callerwindows.h"

#include <QGuiApplication>
#include <cstdio>

namespace
{
// On a Wayland compositor without an X display the window is no X window,
// and its id means nothing to a sibling: nothing may be sent in its name.
bool WindowIsNative()
{
    return QGuiApplication::platformName() == QLatin1String(platform::NativeToolkitPlatform);
}
} // namespace

bool PlatformCallerWindows::Activate(const QString& title, std::uint64_t ownWindow)
{
    return WindowIsNative() && platform::ActivateWindowByTitle(title.toStdString(), ownWindow);
}

bool PlatformCallerWindows::Notify(const QString& title, std::uint64_t ownWindow,
                                   const QByteArray& bytes)
{
    if (!WindowIsNative()) {
        std::fprintf(stderr,
                     "quillo: the notice to %s is skipped: it needs an X display, and the window "
                     "runs on %s; the hand-off images are written.\n",
                     qPrintable(title), qPrintable(QGuiApplication::platformName()));
        return false;
    }
    const auto target = platform::FindWindowByTitle(title.toStdString());
    if (!target)
        return false;
    return platform::SendCopyData(*target, ownWindow, 0,
                                  std::vector<char>(bytes.begin(), bytes.end()));
}
