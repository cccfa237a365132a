// Windows has one window system, always there: nothing to choose or hold.
#include "platform/display.h"

namespace platform
{

DisplayHold::DisplayHold() = default;

DisplayHold::~DisplayHold() = default;

void DisplayHold::Release() {}

} // namespace platform
