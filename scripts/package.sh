#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [BUILD-DIR]. The package holds
# the programs, the menu entry, the icons, the AppStream metadata, the manual
# pages and the manual. A build folder that exists is built and packaged as it
# is configured (CI packages the one its tests ran from); a new one is
# configured without tests. Needs what scripts/install-deps.sh installs and
# dpkg-dev (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLO_BUILD_TESTS=OFF -DQUILLO_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/quillo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quillo_*.deb
