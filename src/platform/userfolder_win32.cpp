#include "platform/userfolder.h"

#include <shlobj.h>
#include <windows.h>

namespace platform
{

std::string ApplicationDataFolder()
{
    char buffer[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
    return buffer;
}

} // namespace platform
