#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A private Wayland compositor for the length of a test: weston on its
// headless back end, its socket in a runtime folder of its own.
class WaylandCompositor
{
public:
    WaylandCompositor();
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    // Whether its socket accepts clients.
    bool Ready() const { return ready_; }

    // Points a client's environment at this compositor.
    void Name(QProcessEnvironment& environment) const;

private:
    QTemporaryDir runtime_;
    QProcess weston_;
    bool ready_ = false;
};
