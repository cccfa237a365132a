#pragma once

#include <memory>

// The first control that tells assistive tools of a change starts the
// toolkit's bridge to them, which waits for a connection to the session bus
// (a millisecond or two, longer where no bus answers). Made ahead on a
// thread of its own while the window is built, the connection is there, or
// on its way, when the bridge asks for it. Made once the application object
// exists, and ended before it is; where the tools are not reached over a
// session bus, nothing is made.
class SessionBusAhead
{
public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

private:
    struct Connecting;
    std::unique_ptr<Connecting> connecting_;
};
