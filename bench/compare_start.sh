#!/usr/bin/env bash
# The window's start, from exec to its window's MapNotify, beside a bare Qt
# Widgets program that maps an empty main window, and beside that bare window
# with one text box and one Japanese caption (the least any window showing
# such text takes, before a window's own work): all three under one Xvfb, run
# in turn, the median of each and its ratio to the bare window's.
#   bench/compare_start.sh [--no-bus] [RUNS]   (run after a build; needs Xvfb)
# All three run in one session bus of their own, as in a desktop session: the
# window tells assistive tools of its controls before its first frame, and that
# asks the bus. Without one (--no-bus), the bus library forks to launch a bus,
# which no desktop user pays and the bare window, silent until it is mapped,
# never does.
set -euo pipefail
if [ "${1:-}" = --no-bus ]; then
    shift
    unset DBUS_SESSION_BUS_ADDRESS
elif [ -z "${QUILLO_START_BUS:-}" ]; then
    exec env QUILLO_START_BUS=1 dbus-run-session -- "$0" "$@"
fi
cd "$(dirname "$0")/.."
runs=${1:-9}
work=$(mktemp -d)
display_file=$work/display
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")" QT_QPA_PLATFORM=xcb
# A user of its own each run: the window reads and writes its autosave there.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
programs=(quillo/quillo bench/text_box_window bench/bare_window)
# One start of each first, unmeasured: the font cache and the files are warm.
for program in "${programs[@]}"; do
    build/bench/mapped "build/$program" >/dev/null
    : >"$work/${program##*/}"
done
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        build/bench/mapped "build/$program" >>"$work/${program##*/}"
    done
done
quillo=$(median <"$work/quillo")
text_box=$(median <"$work/text_box_window")
bare=$(median <"$work/bare_window")
ratio() { echo "scale=2; $1 / $bare" | bc; }
echo "quillo: $quillo ms  bare window: $bare ms  ratio: $(ratio "$quillo")"
echo "text box window: $text_box ms  ratio: $(ratio "$text_box")"
