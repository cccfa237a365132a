#pragma once

#include <string>

namespace platform
{

// The user's application-data folder, where the per-user folder lies:
// CSIDL_APPDATA on Windows, $XDG_CONFIG_HOME (by default ~/.config) on Linux.
// Empty when the system gives none.
std::string ApplicationDataFolder();

} // namespace platform
