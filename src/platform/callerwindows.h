#pragma once

// The window-system services of the hand-off, one interface with an X11 form
// (Linux) and a Win32 form (Windows). Plain C++: titles are UTF-8, windows are
// numbers (an X window id, or an HWND), so both forms build without the
// toolkit. Every wait is bounded, so a dead or stuck caller never holds up
// the program's end for long.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

using WindowId = std::uint64_t;

// The toolkit platform whose windows these services know ("xcb" on Linux,
// "windows" on Windows): the program's own window is one of theirs only when
// the toolkit runs on it.
extern const char* const NativeToolkitPlatform;

// The top-level window whose title is exactly this one.
std::optional<WindowId> FindWindowByTitle(const std::string& title);

// Brings the window of that title to the front and gives it the focus: one
// whose title is exactly this one, else one whose title begins with it. It
// first waits, briefly, until ownWindow has the input focus, as a program may
// hand the focus on only while it holds it. False when there is no such window.
bool ActivateWindowByTitle(const std::string& title, WindowId ownWindow);

// Sends the window the copy-data notice (WM_COPYDATA, or its X11 form): the
// bytes, dwData and the sender's window. Returns when the receiver has
// handled it, or when the wait for that runs out (false then).
bool SendCopyData(WindowId target, WindowId sender, unsigned long dwData,
                  const std::vector<char>& bytes);

} // namespace platform
