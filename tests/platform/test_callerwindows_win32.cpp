// The Win32 form of the hand-off's window services against a real receiving
// window, run under Wine. A plain program: it prints one line per check and
// a closing "N passed, N failed" line, and exits non-zero on any failure.
#include "platform/callerwindows.h"
#include "platform/userfolder.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace
{
int passed = 0;
int failed = 0;

void Check(bool condition, const char* what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    (condition ? passed : failed)++;
}

// What the receiving window saw of the notice.
struct Received {
    std::atomic<bool> arrived{false};
    ULONG_PTR dwData = 99;
    DWORD cbData = 0;
    std::string bytes;
    WPARAM wParam = 0;
};
Received received;
std::atomic<HWND> receiver{nullptr};
std::atomic<bool> stop{false};

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        received.dwData = data->dwData;
        received.cbData = data->cbData;
        received.bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
        received.wParam = wParam;
        received.arrived = true;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* className, const wchar_t* title, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}
DWORD WINAPI CallerThread(LPVOID)
{
    HWND window = MakeWindow(L"OrvaneWindow", L"\u266aOrvane[Kestrune\u266a\u30a2\u30d7\u30ea]",
                             ReceiverProc);
    receiver = window;
    MSG message;
    while (!stop) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
    DestroyWindow(window);
    return 0;
}
} // namespace

int main()
{
    // The caller's window lives on a thread of its own, pumping messages as
    // a separate program would.
    HANDLE callerThread = CreateThread(nullptr, 0, CallerThread, nullptr, 0, nullptr);
    for (int waited = 0; !receiver && waited < 10000; waited += 5)
        Sleep(5);
    if (!receiver) {
        std::printf("FAILED: the caller's window did not appear within 10 s\n0 passed, 1 failed\n");
        return 1;
    }
    HWND sender = MakeWindow(L"QuilloWindow", L"\u266aQuillo[Kestrune\u266a\u30a2\u30d7\u30ea]",
                             DefWindowProcW);
    const auto senderId = static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(sender));

    const std::string orvane =
        "\xe2\x99\xaaOrvane[Kestrune\xe2\x99\xaa\xe3\x82\xa2\xe3\x83\x97\xe3\x83\xaa]";
    const auto found = platform::FindWindowByTitle(orvane);
    Check(found && *found == reinterpret_cast<std::uintptr_t>(receiver.load()),
          "the caller's window is found by its exact Unicode title");
    Check(!platform::FindWindowByTitle("\xe2\x99\xaaOrvane").has_value(),
          "a title that only begins the caller's is no exact match");
    Check(platform::ActivateWindowByTitle("\xe2\x99\xaaOrvane", senderId),
          "activation by title accepts a window whose title begins with it");
    Check(!platform::ActivateWindowByTitle("\xe2\x99\xaaNobody", senderId),
          "no window, no activation");

    const std::vector<char> bytes{'1', '2', '3', '_', '1', '\0'};
    Check(found && platform::SendCopyData(*found, senderId, 0, bytes),
          "the notice is sent and handled");
    Check(received.arrived, "the caller received WM_COPYDATA");
    Check(received.dwData == 0, "dwData is 0");
    Check(received.cbData == 6, "cbData is 6");
    Check(received.bytes == std::string("123_1\0", 6), "the bytes are 31 32 33 5F 31 00");
    Check(received.wParam == reinterpret_cast<WPARAM>(sender), "wParam is the sender's window");

    Check(!platform::ApplicationDataFolder().empty(),
          "SHGetFolderPathA gives the application-data folder");

    stop = true;
    WaitForSingleObject(callerThread, 5000);
    CloseHandle(callerThread);
    DestroyWindow(sender);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
