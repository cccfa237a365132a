#!/usr/bin/env bash
# The render code built without SSE2, as for a processor that has none (ARM):
# it builds under the project's warnings, its tests pass, and it draws the
# very pixels of the SSE2 build in build/ (both pixel hashes compared).
set -euo pipefail
cd "$(dirname "$0")/.."
render_tests=(test_numeric test_lines test_composer test_vertical_outline test_bands
    test_transparent test_kernels)
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-U__SSE2__ -DQUILLO_BUILD_TESTS=ON -DQUILLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build-portable -j "$(nproc)" --target pixel_hash "${render_tests[@]}"
ctest --test-dir build-portable --output-on-failure -j "$(nproc)" \
    -R "^($(IFS='|'; echo "${render_tests[*]}"))\$"
export QT_QPA_PLATFORM=offscreen
with_sse2=$(build/bench/pixel_hash)
portable=$(build-portable/bench/pixel_hash)
if [ "$with_sse2" != "$portable" ]; then
    printf 'check-portable: the pixels differ\nSSE2:\n%s\nportable:\n%s\n' \
        "$with_sse2" "$portable" >&2
    exit 1
fi
echo "check-portable: the same pixels with and without SSE2"
