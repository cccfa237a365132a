#pragma once

#include <optional>
#include <string>

namespace platform
{

// Why the window system the program would use cannot be reached, or nothing
// when it can. Checked before the toolkit starts, which would otherwise abort.
std::optional<std::string> DisplayProblem();

} // namespace platform
