#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that need a real
# X server get a private Xvfb display started here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
xvfb_log=$(mktemp)
Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >"$xvfb_log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_log"' EXIT
export QUILLO_TEST_DISPLAY=:77
ctest --test-dir build --output-on-failure -j "$(nproc)"
