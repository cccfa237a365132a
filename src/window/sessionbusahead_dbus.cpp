#include "window/sessionbusahead.h"

#include <QDBusConnection>
#include <thread>

struct SessionBusAhead::Connecting {
    // The toolkit keeps the bus's connection, made or failed, for every later
    // asker; a second asker meanwhile waits for the first.
    std::jthread thread{[] { QDBusConnection::sessionBus(); }};
};

SessionBusAhead::SessionBusAhead() : connecting_(std::make_unique<Connecting>()) {}

SessionBusAhead::~SessionBusAhead() = default;
