#include "platform/userfolder.h"

// windows.h first: the others build on what it defines.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace platform
{

std::string ApplicationDataFolder()
{
    // Through the wide API: a narrow path loses a user name outside the ANSI
    // code page.
    PWSTR wide = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            folder.resize(static_cast<std::size_t>(length));
            WideCharToMultiByte(CP_UTF8, 0, wide, -1, folder.data(), length, nullptr, nullptr);
            folder.resize(static_cast<std::size_t>(length - 1));
        }
    }
    CoTaskMemFree(wide);
    return folder;
}

} // namespace platform
