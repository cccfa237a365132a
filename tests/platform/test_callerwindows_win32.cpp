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
// Running tallies that Check bumps and main prints as the closing line; main exits with 1 whenever
// failed is above zero.
int passed = 0;
int failed = 0;

void Check(bool condition, const char* what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    (condition ? passed : failed)++;
}

// What the receiving window saw of the notice.
struct Received {
    // Set last in ReceiverProc, after the other fields, and atomic because the window's thread
    // writes it while main reads it; main reads the fields only after SendCopyData has returned.
    std::atomic<bool> arrived{false};
    // Starts at 99 rather than 0 so the check that dwData is 0 cannot pass unless a WM_COPYDATA
    // actually arrived.
    ULONG_PTR dwData = 99;
    DWORD cbData = 0;
    std::string bytes;
    WPARAM wParam = 0;
};
Received received;
// Set by CallerThread once its window exists, and main polls it before sending anything; stop is
// raised by main to end that thread's pump loop.
std::atomic<HWND> receiver{nullptr};
std::atomic<bool> stop{false};

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        received.dwData = data->dwData;
        received.cbData = data->cbData;
        // The COPYDATASTRUCT and its lpData are only valid while the message is being handled, so
        // the cbData bytes, embedded NULs included, are copied out here.
        received.bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
        received.wParam = wParam;
        received.arrived = true;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers a class with the given procedure and creates a 200 by 100 window of it on the calling
// thread, not made visible; that thread must then pump the window's messages.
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
    // The window belongs to this thread, so messages sent to it from main, WM_COPYDATA included,
    // are delivered only while this loop calls PeekMessageW.
    HWND window = MakeWindow(L"OrvaneWindow", L"\u266aOrvane[Kestrune\u266a\u30a2\u30d7\u30ea]",
                             ReceiverProc);
    receiver = window;
    MSG message;
    while (!stop) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        // Sleeps 5 ms between drains so the loop does not spin; a sent message may wait up to that
        // long.
        Sleep(5);
    }
    // Destroyed here because DestroyWindow must be called on the thread that created the window.
    DestroyWindow(window);
    return 0;
}
} // namespace

// A caller in a process of its own that stops answering before the hand-off
// starts: it makes its window, minimises it, says it is ready, then neither
// pumps nor answers for a while. Afterwards it pumps a moment longer and
// writes how many notices reached it.
std::atomic<int> hungNotices{0};

LRESULT CALLBACK HungReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        ++hungNotices;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Child mode of this same program: it signals the parent through the named event the parent
// created, then sleeps without pumping, so any message sent to its window waits unanswered.
int RunHungReceiver(const char* countFile)
{
    HWND window = MakeWindow(L"HungOrvane", L"\u266aOrvane[Kestrune\u266a\u30a2\u30d7\u30ea]",
                             HungReceiverProc);
    ShowWindow(window, SW_MINIMIZE);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"QuilloHungReceiverReady");
    SetEvent(ready);
    CloseHandle(ready);
    // Twelve seconds is longer than the 7500 ms the parent allows for the whole hand-off, so the
    // hand-off runs entirely against a silent window.
    Sleep(12000);
    MSG message;
    // One more second of pumping lets any message still pending reach HungReceiverProc, so a
    // notice that arrives late is counted too.
    for (const ULONGLONG end = GetTickCount64() + 1000; GetTickCount64() < end; Sleep(5))
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    // The count is written as a bare decimal, which the parent reads back with fscanf.
    if (FILE* out = std::fopen(countFile, "w")) {
        std::fprintf(out, "%d", hungNotices.load());
        std::fclose(out);
    }
    DestroyWindow(window);
    return 0;
}

// The whole hand-off to a caller that hangs ends within about 7 s, and the
// caller gets the notice at most once.
void CheckTheHandOffToAHungCaller(HWND sender)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string countFile = std::string(folder) + "quillo-hung-notices.txt";
    // A count left over from an earlier run is deleted so it cannot be read as this run's.
    DeleteFileA(countFile.c_str());
    // Created before the child starts, so the child's OpenEventW finds it.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"QuilloHungReceiverReady");
    // Runs this same executable in child mode, with both paths quoted so spaces in them survive.
    std::string commandLine = std::string("\"") + self + "\" --hung-receiver \"" + countFile + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child) != 0;
    Check(started && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0,
          "the hung caller's process started and made its window");
    CloseHandle(ready);
    // Without a child there is nothing to hand off to; the check above has already failed.
    if (!started)
        return;
    Sleep(200); // it has stopped answering
    const auto senderId = static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(sender));
    const std::string orvane =
        "\xe2\x99\xaaOrvane[Kestrune\xe2\x99\xaa\xe3\x82\xa2\xe3\x83\x97\xe3\x83\xaa]";
    // The timing spans activation, the search and the send together, as the hand-off does.
    const ULONGLONG start = GetTickCount64();
    platform::ActivateWindowByTitle(orvane, senderId);
    const auto found = platform::FindWindowByTitle(orvane);
    if (found)
        platform::SendCopyData(*found, senderId, 0, {'1', '2', '3', '_', '1', '\0'});
    const ULONGLONG elapsed = GetTickCount64() - start;
    std::printf("hand-off to a hung caller took %llu ms\n", elapsed);
    Check(found.has_value(), "the hung caller's window is found");
    Check(elapsed < 7500, "the hand-off to a hung caller ends within about 7 s");
    // The child runs about 13 s in all, 12 s asleep and 1 s pumping, so 30 s leaves room.
    Check(WaitForSingleObject(child.hProcess, 30000) == WAIT_OBJECT_0, "the hung caller ended");
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // Stays -1 if the file is missing or unreadable, which fails the at-most-once check.
    int notices = -1;
    if (FILE* in = std::fopen(countFile.c_str(), "r")) {
        if (std::fscanf(in, "%d", &notices) != 1)
            notices = -1;
        std::fclose(in);
    }
    std::printf("the hung caller received %d notices\n", notices);
    Check(notices == 0 || notices == 1, "the hung caller receives the notice at most once");
}

int main(int argc, char* argv[])
{
    // Only the child launched by CheckTheHandOffToAHungCaller passes this flag.
    if (argc == 3 && std::string(argv[1]) == "--hung-receiver")
        return RunHungReceiver(argv[2]);
    // The caller's window lives on a thread of its own, pumping messages as
    // a separate program would.
    HANDLE callerThread = CreateThread(nullptr, 0, CallerThread, nullptr, 0, nullptr);
    // Polls every 5 ms for at most 10000 ms, 2000 tries, for CallerThread's window.
    for (int waited = 0; !receiver && waited < 10000; waited += 5)
        Sleep(5);
    if (!receiver) {
        // No check has run, so the summary line is printed here by hand.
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
    // FindWindowByTitle needs the whole title, while ActivateWindowByTitle, below, takes a title
    // that only starts the same.
    Check(!platform::FindWindowByTitle("\xe2\x99\xaaOrvane").has_value(),
          "a title that only begins the caller's is no exact match");
    Check(platform::ActivateWindowByTitle("\xe2\x99\xaaOrvane", senderId),
          "activation by title accepts a window whose title begins with it");
    Check(!platform::ActivateWindowByTitle("\xe2\x99\xaaNobody", senderId),
          "no window, no activation");

    // Six bytes with the trailing NUL, which the cbData and bytes checks below expect.
    const std::vector<char> bytes{'1', '2', '3', '_', '1', '\0'};
    Check(found && platform::SendCopyData(*found, senderId, 0, bytes),
          "the notice is sent and handled");
    Check(received.arrived, "the caller received WM_COPYDATA");
    Check(received.dwData == 0, "dwData is 0");
    Check(received.cbData == 6, "cbData is 6");
    Check(received.bytes == std::string("123_1\0", 6), "the bytes are 31 32 33 5F 31 00");
    // SendCopyData was given senderId, built from sender's handle, and it arrives as wParam.
    Check(received.wParam == reinterpret_cast<WPARAM>(sender), "wParam is the sender's window");

    Check(!platform::ApplicationDataFolder().empty(),
          "SHGetKnownFolderPath gives the application-data folder");

    // The in-process window is stopped and destroyed first: the child's window has the same title,
    // and the search could otherwise find this one.
    stop = true;
    WaitForSingleObject(callerThread, 5000);
    CloseHandle(callerThread);
    CheckTheHandOffToAHungCaller(sender);
    DestroyWindow(sender);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
