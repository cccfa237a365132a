// Windows has no SIGTERM or SIGHUP: the end of the user's session reaches the
// window as the toolkit's commitDataRequest, which main() connects to the
// window's close.
#include "window/shutdownsignals.h"

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {}

ShutdownSignals::~ShutdownSignals() = default;
