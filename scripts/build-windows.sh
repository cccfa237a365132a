#!/usr/bin/env bash
# Builds Quillo for 64-bit Windows with MinGW-w64 and makes
# build-windows/quillo-VERSION-windows-x64.zip: one folder quillo/ holding
# quillo.exe, quillo-render.exe, the DLLs and plug-ins they load (stripped),
# the manual and Qt's Japanese translation. Unzipped anywhere, it runs.
# Beside it, build-windows/quillo-VERSION-windows-x64-setup.exe installs the
# same folder as Windows users install any program (data/windows/quillo.nsi).
# Both programs carry an icon, a version and a manifest (data/windows).
#
# Debian has no Qt for Windows: Qt's qtbase, HarfBuzz, ICU, libpng and
# libjpeg-turbo are built once from Debian's own source packages into
# $XDG_CACHE_HOME/quillo/mingw-KEY, KEY made from their versions, the
# compiler's version and this script, and reused while it stands (about 17
# minutes on two cores the first time). Installs the Debian packages it needs
# (root or sudo); the source packages come through a private apt list.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
as_root=()
((EUID == 0)) || as_root=(sudo)

# --- What the build needs --------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n icu-devtools dpkg-dev zip xz-utils
    icoutils nsis)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's source packages come through a private apt configuration of our
# own, whose deb-src entries are the machine's own deb entries (the same
# addresses, suites, components and keys: a mirror or a snapshot stays one):
# nothing is added to the machine's sources, and no root is needed.
source scripts/private-apt-sources.sh

source scripts/windows-dependencies.sh

# --- The programs ----------------------------------------------------------
out=$source/build-windows
version=$(sed -n 's/^project(Quillo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
log "Quillo $version"

# The programs' icon: the artwork the Linux icons are drawn from, drawn by the
# native icon tool at every size Windows asks for, the largest kept as PNG.
# It is a host program: it finds the host's libraries, not the cross build's.
quietly env -u PKG_CONFIG_LIBDIR cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly env -u PKG_CONFIG_LIBDIR cmake --build build --target quillo-icon
icons=$out/icon
mkdir -p "$icons"
for size in 16 20 24 32 40 48 64 256; do
    quietly build/src/window/quillo-icon "$size" "$icons/$size.png"
done
icotool -c -o "$out/quillo.ico" "$icons"/{16,20,24,32,40,48,64}.png --raw="$icons/256.png"

# zlib, which libpng needs, is linked in: Windows has no zlib1.dll of its own.
quietly cmake -S . -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUILLO_WINDOWS_ICON="$out/quillo.ico" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQUILLO_BUILD_TESTS=OFF \
    -DQUILLO_BUILD_BENCHMARKS=OFF -DZLIB_LIBRARY_RELEASE="/usr/$triplet/lib/libz.a"
quietly cmake --build "$out/build" -j "$jobs"

# --- The zip ---------------------------------------------------------------
folder=$out/quillo
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
cp "$out/build/quillo/quillo.exe" "$out/build/quillo/quillo-render.exe" "$folder/"
cp docs/manual/quillo.htm docs/manual/window.png "$folder/"
for library in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$prefix/bin/$library.dll" "$folder/"
done
cp "$prefix/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$prefix/plugins/styles/"*.dll "$folder/styles/"
gcc_runtime=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
cp "$gcc_runtime/libgcc_s_seh-1.dll" "$gcc_runtime/libstdc++-6.dll" \
    "/usr/$triplet/lib/libwinpthread-1.dll" "$folder/"
cp /usr/share/qt6/translations/qtbase_ja.qm "$folder/translations/"
# Qt finds its plug-ins and translations beside the programs.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$folder/qt.conf"
# The time of the last commit, in every program's and DLL's header (which
# strip writes anew) and on every file, in a fixed order: the same zip from
# every build of a commit.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
find "$folder" -name '*.exe' -o -name '*.dll' | xargs $triplet-strip --strip-unneeded
zip=$out/quillo-$version-windows-x64.zip
rm -f "$zip"
find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out" && find quillo | LC_ALL=C sort | zip -q -X -D -@ "$zip")
# The commit it was built from: test_wine tests no other commit's zip.
git rev-parse HEAD >"$zip.commit" 2>/dev/null || rm -f "$zip.commit"
echo "$zip"

# The setup for those who install: NSIS, whose setup installs per user
# without administrator rights, silently with /S; the same folder, so the
# same bytes from one commit.
setup=$out/quillo-$version-windows-x64-setup.exe
# The uninstaller removes what this list names and nothing else: the files,
# then the folders, deepest first, with Windows' separators and line ends.
files=$out/uninstall.lst
{
    (cd "$folder" && find . -type f | LC_ALL=C sort)
    (cd "$folder" && find . -mindepth 1 -type d | LC_ALL=C sort -r)
} | sed 's|^\./||; s|/|\\|g; s|$|\r|' >"$files"
touch -d "@$SOURCE_DATE_EPOCH" "$files"
quietly makensis -V2 -DVERSION="$version" -DSTAGE="$folder" -DFILELIST="$files" \
    -DICON="$out/quillo.ico" -DOUTFILE="$setup" data/windows/quillo.nsi
echo "$setup"
