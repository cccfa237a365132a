#!/usr/bin/env bash
# Installs the Debian packages the project needs: to build and run the
# program, and with --tests also to run every test and check.
# Run as root (or with sudo) on Debian 12; a second run installs nothing new.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config dpkg-dev
    qt6-base-dev libxcb1-dev libharfbuzz-dev libicu-dev
    fonts-ipafont-gothic fonts-ipafont-mincho fontconfig
    libfontconfig-dev libjpeg62-turbo-dev libpng-dev libacl1-dev libattr1-dev xdg-utils
    qt6-translations-l10n qt6-wayland
)
if [ "${1:-}" = --tests ]; then
    packages+=(
        libgtest-dev libbenchmark-dev
        xvfb xauth openbox weston dbus-daemon
        g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm icu-devtools
        qt6-base-dev-tools zip unzip wine64
        clang libclang-rt-14-dev
        cups poppler-utils
        locales fonts-dejavu-core fonts-urw-base35 xdotool
        acl attr exfatprogs exfat-fuse strace chromium parallel icoutils
        desktop-file-utils appstream man-db lintian debhelper file procps
    )
fi
as_root=()
((EUID == 0)) || as_root=(sudo)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = --tests ]; then
    # The locale tests run under these; a fresh machine has only C and POSIX.
    wanted=(ja_JP.UTF-8 en_US.UTF-8 de_DE.UTF-8)
    generate=0
    for l in "${wanted[@]}"; do
        locale -a | grep -qix "${l/UTF-8/utf8}" || generate=1
    done
    if ((generate)); then
        for l in "${wanted[@]}"; do
            "${as_root[@]}" sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
        done
        "${as_root[@]}" locale-gen >/dev/null
    fi
fi
