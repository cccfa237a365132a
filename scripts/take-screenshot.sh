#!/usr/bin/env bash
# Takes the README's screenshot of the real window under Xvfb and openbox:
# scripts/take-screenshot.sh [OUTPUT.png]. Needs xdotool and openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/window.png}
manual_copy=docs/manual/window.png
command -v xdotool >/dev/null && command -v openbox >/dev/null ||
    apt-get install -y -qq --no-install-recommends xdotool openbox >/dev/null
display=:93
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1
openbox >/dev/null 2>&1 &
sleep 1
scratch=$(mktemp -d)
XDG_CONFIG_HOME=$scratch XDG_DATA_HOME=$scratch build/quillo/quillo >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --name "Kestrune" | head -n 1)
xdotool windowactivate --sync "$window"
sleep 0.5
xdotool type --delay 60 'Quillo 文字画像'
xdotool key Return
xdotool type --delay 60 'かんたん！'
sleep 0.5
# Through the keyboard order to the shadow toggle, then the frame toggle.
xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Tab space Tab space
xdotool mousemove --window "$window" 20 360
sleep 0.5
build/tests/screenshot "$output" "$window"
kill "$app"
wait "$app" 2>/dev/null || true
rm -rf "$scratch"
[ "$output" = docs/window.png ] && cp "$output" "$manual_copy"
