// A sibling application on Windows, for the hand-off tests under Wine. Not
// installed. Built with MinGW by the Windows tests.
//   receiver TITLE RECORD-FILE
//     opens a window of that title, writes "ready" on standard output once
//     it is there, and for the first notice it receives writes to RECORD-FILE
//       sender=TITLE dwData=N cbData=N bytes=HEX activated=0|1
//     (the title of the window in wParam; whether its own window had been
//     brought to the front), then ends.
#include <cstdio>
#include <string>
// windows.h first: shellapi.h builds on what it defines.
#include <windows.h>

#include <shellapi.h>

namespace
{
std::string Utf8(const std::wstring& wide)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

std::wstring recordFile;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    wchar_t sender[512] = {};
    GetWindowTextW(reinterpret_cast<HWND>(wParam), sender, 512);
    std::string hex;
    for (DWORD i = 0; i < data->cbData; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x",
                      static_cast<const unsigned char*>(data->lpData)[i]);
        hex += pair;
    }
    const bool activated = GetForegroundWindow() == window;
    if (FILE* out = _wfopen(recordFile.c_str(), L"wb")) {
        std::fprintf(out, "sender=%s dwData=%lu cbData=%lu bytes=%s activated=%d\n",
                     Utf8(sender).c_str(), static_cast<unsigned long>(data->dwData),
                     static_cast<unsigned long>(data->cbData), hex.c_str(), activated ? 1 : 0);
        std::fclose(out);
    }
    PostQuitMessage(0);
    return TRUE;
}
} // namespace

int main()
{
    // The title in UTF-16 as the system keeps it: the narrow arguments hold
    // it in the ANSI code page.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 3) {
        std::fprintf(stderr, "usage: receiver TITLE RECORD-FILE\n");
        return 2;
    }
    recordFile = argv[2];
    const std::wstring title = argv[1];
    LocalFree(argv);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReceiverProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilloTestReceiver";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  0, 0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
}
