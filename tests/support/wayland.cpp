/*
 * Starts weston headless with a fresh private runtime folder and waits for its socket file; Name
 * gives a client the two variables that point at it, and the destructor stops weston.
 */
#include "support/wayland.h"

#include <QFile>
#include <QThread>

namespace
{
const QString SocketName = QStringLiteral("quillo-test");
}

WaylandCompositor::WaylandCompositor()
{
    // libwayland refuses a runtime folder that others can read.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("DISPLAY");
    weston_.setProcessEnvironment(environment);
    weston_.setStandardOutputFile(QProcess::nullDevice());
    weston_.setStandardErrorFile(QProcess::nullDevice());
    weston_.start(QStringLiteral("weston"), {"--backend=headless-backend.so", "--no-config",
                                             "--idle-time=0", "--socket=" + SocketName});
    if (!weston_.waitForStarted(10000))
        return;
    // Polls 200 times at 50 ms, about ten seconds; ready_ stays false if weston did not start or
    // the socket file never appears.
    for (int i = 0; i < 200 && !ready_; ++i) {
        ready_ = QFile::exists(runtime_.filePath(SocketName));
        if (!ready_)
            QThread::msleep(50);
    }
}

WaylandCompositor::~WaylandCompositor()
{
    // Terminate, kill after five seconds, then wait again so weston has exited before its runtime
    // folder is removed.
    weston_.terminate();
    if (!weston_.waitForFinished(5000))
        weston_.kill();
    weston_.waitForFinished(5000);
}

void WaylandCompositor::Name(QProcessEnvironment& environment) const
{
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.insert("WAYLAND_DISPLAY", SocketName);
}
