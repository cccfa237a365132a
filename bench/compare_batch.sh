#!/usr/bin/env bash
# Images a second for many small labels: one quillo-render batch beside
# pango-view started once a label, the same texts, font and size, to PNG.
#   bench/compare_batch.sh [LABELS]   (needs pango1.0-tools; run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
labels=${1:-1000}
source bench/whole-process.sh

names=(山田 佐藤 鈴木 高橋 田中 伊藤 渡辺 中村 小林 加藤)
label() { printf '%s 様\n番号 %04d' "${names[$1 % 10]}" "$1"; }
batch() { # count: the batch list of that many labels
    for i in $(seq "$1"); do
        printf '%s\t%s\n' "$work/q$i.png" "$(label "$i" | sed -z 's/\n/\\n/g')"
    done
}
batch "$labels" >"$work/batch.txt"
batch $((labels * 4)) >"$work/batch4.txt"

now() { date +%s%N; }
rate() { # images nanoseconds
    echo "scale=1; $1 * 1000000000 / $2" | bc
}
quillo=(build/quillo/quillo-render --font IPAGothic --size 32)

start=$(now)
"${quillo[@]}" --batch "$work/batch.txt" >/dev/null
quillo_ns=$(($(now) - start))

start=$(now)
for i in $(seq "$labels"); do
    label "$i" >"$work/p.txt"
    pango-view -q --font="IPAGothic 32" --margin=0 --dpi=96 -o "$work/p$i.png" "$work/p.txt"
done
pango_ns=$(($(now) - start))

printf '%s labels: quillo-render --batch %s images/s, pango-view once a label %s images/s, ratio %s\n' \
    "$labels" "$(rate "$labels" "$quillo_ns")" "$(rate "$labels" "$pango_ns")" \
    "$(echo "scale=1; $pango_ns / $quillo_ns" | bc)"

# Memory does not grow with the number of images.
peak() { /usr/bin/time -f %M "${quillo[@]}" --batch "$1" 2>&1 >/dev/null | tail -1; }
printf 'peak memory: %s kB for %s labels, %s kB for %s\n' \
    "$(peak "$work/batch.txt")" "$labels" "$(peak "$work/batch4.txt")" $((labels * 4))
