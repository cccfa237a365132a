#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that need a real
# X server get a private Xvfb display started here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/build.sh -DQUILLO_BUILD_TESTS=ON -DQUILLO_BUILD_BENCHMARKS=ON
# The Windows form of the platform layer, built with MinGW and run under Wine.
bash scripts/test-win32.sh
# The whole program for Windows: its zip, which test_wine runs under Wine.
bash scripts/build-windows.sh
export QT_QPA_PLATFORM=offscreen
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export QUILLO_TEST_DISPLAY=":$(cat "$display_file")"
# A failure is a failure: no test runs twice, and under CI a test that lacks
# a tool or a right fails instead of skipping.
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The render code without SSE2, as on ARM: it builds, and its pixels are these.
bash scripts/check-portable.sh

# The desktop install: validators, the Debian package, its programs run from PATH.
bash scripts/check-install.sh

# The parsers of outside input under libFuzzer, about a minute each.
bash scripts/fuzz.sh 60

# Every test again in a build with AddressSanitizer and UndefinedBehaviorSanitizer:
# no leak, overflow or undefined behaviour passes.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_SANITIZE=ON \
    -DQUILLO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
# Two frames of each allocation: the leak suppressions match the library
# that allocated, not any library on the way (tests/lsan.supp).
ASAN_OPTIONS=detect_leaks=1:malloc_context_size=2 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$(nproc)" \
    -E test_wine # the Windows programs it runs are no sanitizer build's
