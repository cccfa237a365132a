#!/bin/sh
# Runs a test program as root when it can be had without a question: a
# developer whose sudo asks no password runs the tests that act as other
# users or mount full and read-only disks, as CI (root) does. Otherwise the
# program runs as it is and skips what needs root. sudo clears the environment: what the run was given for
# the tests and the sanitizers goes along.
if [ "$(id -u)" -ne 0 ] && sudo -n true 2>/dev/null; then
    exec sudo -n env CI="${CI:-}" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
        QUILLO_TEST_DISPLAY="${QUILLO_TEST_DISPLAY:-}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
fi
exec "$@"
