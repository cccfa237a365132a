/*
 * Uses XDG_CONFIG_HOME only when it is an absolute path, otherwise $HOME/.config, or empty without
 * HOME.
 */
#include "platform/userfolder.h"

#include <cstdlib>

namespace platform
{

std::string ApplicationDataFolder()
{
    if (const char* configured = std::getenv("XDG_CONFIG_HOME"); configured && *configured == '/')
        return configured;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
}

} // namespace platform
