#pragma once

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A private Xvfb server for the length of a test, with or without a window
// manager, and the processes started on it (ended in reverse order).
class XServer
{
public:
    // Whether the server resets when its last client leaves, as a plain X
    // server does. Only a test about that reset wants it: a connection made
    // during the reset fails or half-works.
    enum class Reset { Never, WhenLastClientLeaves };

    explicit XServer(bool windowManager, Reset reset = Reset::Never,
                     const QString& screen = QStringLiteral("800x600x24"));
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Output nobody reads must not go to a pipe: a server whose pipe fills
    // (Xvfb's keymap warnings, say) stops, and every client with it. Only the
    // server's display number and a sibling's first line are read, from
    // standard output.
    QProcess* Start(const QString& program, const QStringList& arguments, bool readOutput = true);

    // Adds an already configured process to those ended with the server.
    void Adopt(QProcess* process);

    // A client that connects, makes one round trip and leaves, as a readiness
    // probe does. True when the server answered.
    bool ShortLivedClient() const;

    // Sets the server's resources (RESOURCE_MANAGER on the root window), as
    // xrdb does at a log-in: "Xft.dpi:\t192\n", say.
    void SetResources(const QByteArray& resources) const;

    const QString& Display() const { return display_; }

private:
    QString display_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// Waits until the window of that title is there and has settled: a user
// cannot reach its close button any sooner.
bool WaitForWindow(const QString& title);

// The size in the screen's pixels of the window of that title (empty when
// there is none).
QSize WindowPixelSize(const QString& title);

// The pictures of the window's icon as the desktop reads them
// (_NET_WM_ICON), at each size it gives; none until it has one.
std::vector<QImage> WindowIcons(const QString& title);

// The window's title.
extern const QString QuilloTitle;

// Starts the window program on the server, its folders (per-user, data and
// root) inside `folder`, without waiting for its window. The server ends it.
// It runs on the xcb platform unless `adjust` changes its environment.
QProcess* LaunchQuillo(XServer& server, const QString& folder, const QStringList& arguments,
                       const std::function<void(QProcessEnvironment&)>& adjust = {});

// Asks the program's window to close as a window manager's close button
// does, once, and waits up to 20 seconds for the program to end; returns the
// milliseconds from the press to its end.
qint64 PressCloseOnce(XServer& server, QProcess* quillo);
