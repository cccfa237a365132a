#!/usr/bin/env bash
# Whole-process comparison of quillo-render with pango-view, rendering the same
# text, font and size to PNG, the two run alternately: 20 lines at 72 pt
# horizontal and vertical, and a small label (three short lines at 32 pt).
#   bench/compare_pango.sh [RUNS]     (needs pango1.0-tools; run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
source bench/whole-process.sh
line="縦書きの文字画像を作る、とても速いプログラム"
text=$(for _ in $(seq 20); do printf '%s\n' "${line:0:18}"; done)
printf '%s' "$text" >"$work/text.txt"
printf 'こんにちは\nQuillo 1.0\n文字画像' >"$work/label.txt"

seconds() { # command...: wall time of one run
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for direction in horizontal vertical label; do
    file=text.txt size=72
    [ "$direction" = label ] && file=label.txt size=32
    quillo=(build/quillo/quillo-render --text-file "$work/$file" --font IPAGothic --size "$size"
            -o "$work/quillo.png")
    pango=(pango-view -q --font="IPAGothic $size" --margin=0 --dpi=96 -o "$work/pango.png"
           "$work/$file")
    if [ "$direction" = vertical ]; then
        quillo+=(--vertical)
        pango+=(--gravity=east --rotate=-90)
    fi
    : >"$work/q"; : >"$work/p"
    for _ in $(seq "$runs"); do
        seconds "${quillo[@]}" >>"$work/q"
        seconds "${pango[@]}" >>"$work/p"
    done
    q=$(median <"$work/q") p=$(median <"$work/p")
    printf '%-10s quillo-render %ss (%s bytes)   pango-view %ss (%s bytes)   %s x\n' \
        "$direction" "$q" "$(stat -c %s "$work/quillo.png")" "$p" \
        "$(stat -c %s "$work/pango.png")" "$(echo "scale=2; $q / $p" | bc)"
done
