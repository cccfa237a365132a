#!/usr/bin/env bash
# Builds Quillo for 64-bit Windows with MinGW-w64 and makes
# build-windows/quillo-VERSION-windows-x64.zip: one folder quillo/ holding
# quillo.exe, quillo-render.exe, the DLLs and plug-ins they load (stripped),
# the manual and Qt's Japanese translation. Unzipped anywhere, it runs.
#
# Debian has no Qt for Windows: Qt's qtbase, HarfBuzz, ICU, libpng and
# libjpeg-turbo are built once from Debian's own source packages into
# $XDG_CACHE_HOME/quillo/mingw-KEY, KEY made from their versions, the
# compiler's version and this script, and reused while it stands (about 17
# minutes on two cores the first time). Installs what it needs (root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
as_root=()
((EUID == 0)) || as_root=(sudo)

# --- What the build needs --------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n icu-devtools dpkg-dev zip xz-utils)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The source packages come through a deb-src entry for Debian's archive.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    "${as_root[@]}" tee /etc/apt/sources.list.d/quillo-debian-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    refresh=1
fi
if ((${#missing[@]})) || [ -n "${refresh:-}" ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
if ((${#missing[@]})); then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

triplet=x86_64-w64-mingw32
toolchain=$source/cmake/mingw-w64-x86_64.cmake
sources=(qt6-base harfbuzz icu libpng1.6 libjpeg-turbo)
versions=$(for p in "${sources[@]}"; do
    apt-cache showsrc "$p" | awk -v p="$p" '/^Version:/ { print p, $2; exit }'
done)
key=$({
    echo "$versions"
    $triplet-g++-posix --version | head -n 1
    cat "$0" "$toolchain"
} | sha256sum | cut -c 1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillo/mingw-$key
prefix=$cache/prefix
jobs=$(nproc)
export QUILLO_WINDOWS_PREFIX=$prefix
# No host library may leak into the cross build through pkg-config.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig

log() { echo "build-windows: $*" >&2; }

# Runs a step with its output in a log, shown only when it fails.
quietly() {
    local step_log
    step_log=$(mktemp)
    if ! "$@" >"$step_log" 2>&1; then
        tail -n 60 "$step_log" >&2
        rm -f "$step_log"
        return 1
    fi
    rm -f "$step_log"
}

cross_cmake() { # source-folder build-folder options...
    local from=$1 into=$2
    shift 2
    cmake -S "$from" -B "$into" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$into" -j "$jobs"
    cmake --install "$into"
}

build_dependencies() {
    local work=$cache/work
    rm -rf "$cache"
    mkdir -p "$work" "$prefix"
    (cd "$work" && quietly apt-get source -qq "${sources[@]}")

    log "libpng"
    quietly cross_cmake "$work"/libpng1.6-*/ "$work/build-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    log "libjpeg-turbo"
    quietly cross_cmake "$work"/libjpeg-turbo-*/ "$work/build-jpeg" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
    log "HarfBuzz"
    quietly cross_cmake "$work"/harfbuzz-*/ "$work/build-harfbuzz" -DBUILD_SHARED_LIBS=OFF \
        -DHB_BUILD_SUBSET=OFF -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
        -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF

    log "ICU"
    build_icu "$work"/icu-*/

    log "Qt (about 15 minutes on two cores)"
    mkdir -p "$work/empty-pkgconfig"
    PKG_CONFIG_LIBDIR=$work/empty-pkgconfig quietly cross_cmake "$work"/qt6-base-*/ \
        "$work/build-qt" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
        -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_freetype=OFF \
        -DFEATURE_fontconfig=OFF -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_png=ON -DFEATURE_system_png=OFF -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
        -DFEATURE_pkg_config=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
        -DFEATURE_windeployqt=OFF
    rm -rf "$work"
    touch "$cache/complete"
}

# ICU's common library, static, with a data library that holds only the
# layout properties (vertical orientation among them), packed with Debian's
# icupkg and genccode. The cross build asks for a native configuration.
# MinGW's `make install` would install the empty stub as the data library,
# with which every property reads 0 (vertical text would lie sideways): the
# real data is linked instead.
build_icu() {
    local icu=$1/source native=$cache/work/icu-native cross=$cache/work/icu-cross
    mkdir -p "$native" "$cross"
    (cd "$native" && quietly "$icu/configure" --disable-tests --disable-samples --disable-extras &&
        quietly make config/icucross.mk config/icucross.inc)
    (cd "$cross" && quietly "$icu/configure" --host=$triplet --with-cross-build="$native" \
        --enable-static --disable-shared --disable-tests --disable-samples --disable-extras \
        --disable-tools --disable-layoutex --with-data-packaging=static --prefix="$prefix" \
        CC=$triplet-gcc-posix CXX=$triplet-g++-posix CPPFLAGS=-DU_STATIC_IMPLEMENTATION &&
        mkdir -p lib bin && quietly make -j "$jobs" -C common && quietly make -C common install)
    local data=$cache/work/icu-data version
    version=$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\)/\1/p' "$icu/common/unicode/uvernum.h")
    local name=icudt${version}l
    mkdir -p "$data/items"
    cp "$icu/data/in/ulayout.icu" "$data/items/"
    quietly icupkg -s "$data/items" -a ulayout.icu new "$data/$name.dat"
    quietly genccode -d "$data" "$data/$name.dat"
    # The library looks for its data under the entry point icudtNN_dat.
    sed -i "s/\b${name}_dat\b/icudt${version}_dat/" "$data/${name}_dat.c"
    $triplet-gcc-posix -c -I"$prefix/include" -o "$data/data.o" "$data/${name}_dat.c"
    $triplet-ar rcs "$prefix/lib/libsicudt.a" "$data/data.o"
}

if [ ! -f "$cache/complete" ]; then
    log "building the dependencies into $cache"
    build_dependencies
fi

# --- The programs ----------------------------------------------------------
out=$source/build-windows
version=$(sed -n 's/^project(Quillo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
log "Quillo $version"
quietly cmake -S . -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQUILLO_BUILD_TESTS=OFF \
    -DQUILLO_BUILD_BENCHMARKS=OFF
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
find "$folder" -name '*.exe' -o -name '*.dll' | xargs $triplet-strip --strip-unneeded
zip=$out/quillo-$version-windows-x64.zip
rm -f "$zip"
# The files' times of the last commit, in a fixed order: the same zip each time.
stamp=$(git log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || date +%Y%m%d%H%M.%S)
find "$folder" -exec touch -h -t "$stamp" {} +
(cd "$out" && find quillo | LC_ALL=C sort | zip -q -X -D -@ "$zip")
echo "$zip"
