// The Win32 form of the hand-off's window services. Titles are matched in
// UTF-16 (FindWindowW, GetWindowTextW): FindWindowA with code page 932 bytes
// finds nothing on a system whose ANSI code page is not 932.
#include "platform/callerwindows.h"

#include <windows.h>

namespace platform
{

const char* const NativeToolkitPlatform = "windows";

namespace
{

std::wstring Wide(const std::string& utf8)
{
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

struct TitleSearch {
    std::wstring title;
    HWND exact = nullptr;
    HWND prefixed = nullptr;
};

BOOL CALLBACK VisitWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<TitleSearch*>(parameter);
    wchar_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    const std::wstring title(text, static_cast<std::size_t>(length));
    if (title == search->title) {
        search->exact = window;
        return FALSE;
    }
    if (!search->prefixed && title.rfind(search->title, 0) == 0)
        search->prefixed = window;
    return TRUE;
}

HWND Handle(WindowId id)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
WindowId Id(HWND handle)
{
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace

std::optional<WindowId> FindWindowByTitle(const std::string& title)
{
    const HWND window = FindWindowW(nullptr, Wide(title).c_str());
    return window ? std::optional<WindowId>(Id(window)) : std::nullopt;
}

bool ActivateWindowByTitle(const std::string& title, WindowId ownWindow)
{
    TitleSearch search{Wide(title)};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
    const HWND target = search.exact ? search.exact : search.prefixed;
    if (!target)
        return false;
    // Only the foreground program may hand the foreground on.
    const ULONGLONG deadline = GetTickCount64() + 2000;
    while (GetForegroundWindow() != Handle(ownWindow) && GetTickCount64() < deadline)
        Sleep(20);
    // The asynchronous forms: the synchronous ones wait for the caller's
    // thread, for as long as it hangs.
    if (IsIconic(target))
        ShowWindowAsync(target, SW_RESTORE);
    SetWindowPos(target, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    return SetForegroundWindow(target) != 0;
}

bool SendCopyData(WindowId target, WindowId sender, unsigned long dwData,
                  const std::vector<char>& bytes)
{
    COPYDATASTRUCT data{};
    data.dwData = dwData;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    DWORD_PTR result = 0;
    // SendMessageA, bounded: a hung receiver does not hold the exit.
    return SendMessageTimeoutA(Handle(target), WM_COPYDATA, static_cast<WPARAM>(sender),
                               reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                               &result) != 0;
}

} // namespace platform
