#!/usr/bin/env bash
# Builds the Debian package from debian/ with Debian's own tools (debhelper,
# run as dpkg-buildpackage runs it): the programs built with Debian's
# hardening flags and stripped, their debug information in quillo-dbgsym,
# the menu entry, the icons, the AppStream metadata, the manual pages, the
# manual, the copyright and the changelog. Everything it makes lies in
# build-package/; it prints the package's path. Two builds of one commit give
# the same bytes. Needs what scripts/install-deps.sh --tests installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Both cores, as dpkg-buildpackage -J asks.
export DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
# As dpkg-buildpackage tells debhelper for a package whose control says
# Rules-Requires-Root: no: an ordinary user builds it, the files owned by
# root in the package all the same.
export DEB_RULES_REQUIRES_ROOT=no
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { dpkg-checkbuilddeps && debian/rules clean && debian/rules binary; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    exit 1
fi
ls build-package/quillo_*.deb
