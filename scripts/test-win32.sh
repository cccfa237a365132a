#!/usr/bin/env bash
# Builds the Win32 form of the platform layer with MinGW-w64, statically, and
# runs its test under Wine in a fresh, headless prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
# Debian's wine64 keeps its programs out of PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
trap 'WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Werror -static -static-libgcc -static-libstdc++ \
    -Isrc -o "$work/test_callerwindows_win32.exe" \
    tests/platform/test_callerwindows_win32.cpp src/platform/callerwindows_win32.cpp \
    src/platform/userfolder_win32.cpp -luser32 -lshell32 -lole32 -luuid
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# The null graphics driver: windows without a display.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$wineserver" -w
# Bounded like every suite: a hang fails the run instead of stalling it.
timeout 120 "$wine" "$work/test_callerwindows_win32.exe" | tr -d '\r'
