#!/usr/bin/env bash
# Sourced by build-windows.sh: what the Windows build needs from outside,
# built once from Debian's own source packages with MinGW-w64 into
# $XDG_CACHE_HOME/quillo/mingw-KEY, KEY made from the source packages'
# versions, the compiler's version and this file, and reused while it stands.
# Sets prefix to the folder that holds them.
triplet=x86_64-w64-mingw32
toolchain=$source/cmake/mingw-w64-x86_64.cmake
sources=(qt6-base harfbuzz icu libpng1.6 libjpeg-turbo)
# The newest version of a source package whose files the machine's mirror
# serves: a mirror may carry a suite's index (the security suite's, say)
# without its source files. Prints "PACKAGE VERSION".
served_version() {
    local package=$1 versions newest version dsc probe
    probe=$(mktemp -d)
    versions=$(apt-cache showsrc "$package" |
        awk -v p="$package" '/^Package:/ { here = $2 == p } here && /^Version:/ { print $2 }' | sort -u)
    while [ -n "$versions" ]; do
        newest=
        for version in $versions; do
            if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then
                newest=$version
            fi
        done
        dsc=$(apt-get source --print-uris -qq "$package=$newest" | awk -F"'" '/\.dsc'"'"'/ { print $2 }')
        if [ -n "$dsc" ] && /usr/lib/apt/apt-helper download-file "$dsc" "$probe/dsc" >/dev/null 2>&1; then
            rm -rf "$probe"
            echo "$package $newest"
            return
        fi
        versions=$(printf '%s\n' $versions | grep -vxF "$newest" || true)
    done
    rm -rf "$probe"
    echo "build-windows: no source of $package is served here" >&2
    return 1
}
versions=$(for p in "${sources[@]}"; do served_version "$p"; done)
key=$({
    echo "$versions"
    $triplet-g++-posix --version | head -n 1
    cat "${BASH_SOURCE[0]}" "$toolchain"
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
    (cd "$work" && quietly apt-get source -qq $(echo "$versions" | tr ' ' '='))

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
    # Debian installs these two in /usr/sbin, which a user's PATH lacks.
    quietly /usr/sbin/icupkg -s "$data/items" -a ulayout.icu new "$data/$name.dat"
    quietly /usr/sbin/genccode -d "$data" "$data/$name.dat"
    # The library looks for its data under the entry point icudtNN_dat.
    sed -i "s/\b${name}_dat\b/icudt${version}_dat/" "$data/${name}_dat.c"
    $triplet-gcc-posix -c -I"$prefix/include" -o "$data/data.o" "$data/${name}_dat.c"
    $triplet-ar rcs "$prefix/lib/libsicudt.a" "$data/data.o"
}

if [ ! -f "$cache/complete" ]; then
    log "building the dependencies into $cache"
    build_dependencies
    # A cache of another key was built from other versions: it goes.
    find "$(dirname "$cache")" -maxdepth 1 -name 'mingw-*' ! -path "$cache" -exec rm -rf {} +
fi

