#include "window/sessionbusahead.h"

// Windows' assistive tools reach the window through its own interfaces.
struct SessionBusAhead::Connecting {
};

SessionBusAhead::SessionBusAhead() = default;

SessionBusAhead::~SessionBusAhead() = default;
