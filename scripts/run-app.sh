#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DQUILLO_BUILD_TESTS=OFF -DQUILLO_BUILD_BENCHMARKS=OFF
exec build/quillo/quillo "$@"
