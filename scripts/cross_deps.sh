#!/usr/bin/env bash
# Builds the libraries of the card's core for another target from Debian's
# own source packages, and installs them as static libraries, headers and
# pkg-config files where that target's toolchain file looks for them:
#   scripts/cross_deps.sh windows   into build-windows/deps (MinGW-w64)
#   scripts/cross_deps.sh browser   into build-browser/deps (emscripten)
# The sources come from `apt-get source` (scripts/deb_src.sh adds the deb-src
# entries), nothing from anywhere else. A library is built again only when
# its source package's version, this script or the toolchain changes: each
# one leaves a stamp with what it was built from (deps/stamps/), and
# deps/versions.txt lists them all.
set -euo pipefail
# A reader that stops early (head) would end a long writer with SIGPIPE, and
# pipefail would make that a silent failure: every pipe here reads its input
# to the end, and any failure still says where it happened.
trap 'echo "cross_deps: failed at line $LINENO" >&2' ERR
cd "$(dirname "$0")/.."
here=$PWD

case "${1:-}" in
windows)
    build=build-windows
    toolchain=cmake/toolchains/mingw-w64.cmake
    compiler=x86_64-w64-mingw32-gcc-posix
    archiver=x86_64-w64-mingw32-gcc-ar-posix
    ;;
browser)
    build=build-browser
    toolchain=cmake/toolchains/emscripten.cmake
    compiler=emcc
    archiver=emar
    # emcc runs parts of itself under Node.js with Debian's acorn.
    export NODE_PATH=/usr/share/nodejs
    ;;
*)
    echo "usage: scripts/cross_deps.sh windows|browser" >&2
    exit 2
    ;;
esac

prefix=$here/$build/deps
sources=$prefix/src
work=$prefix/build
stamps=$prefix/stamps
mkdir -p "$sources/downloads" "$work" "$stamps"

# In the order they are built; a library is rebuilt when one it is built
# against was.
packages=(zlib libdeflate libwebp freetype harfbuzz)
declare -A needs=([freetype]=zlib [harfbuzz]=freetype)

# What a library's build depends on besides its own sources: how it is
# fetched and built, the toolchain and the compiler. Changing one library's
# recipe rebuilds that library (and those built against it) alone. The
# compiler's first line is taken by sed, which reads the rest: head would
# leave emcc writing into a closed pipe, which pipefail takes for a failure.
recipe() {
    { declare -f fetch unpack cmake_build "build_$1"; cat "$toolchain" cmake/toolchains/deps_prefix.cmake
      "$compiler" --version 2>/dev/null | sed -n 1p; } | sha256sum | cut -c1-16
}

# The newest version of a source package in the suite (with its epoch):
# the one `apt-get source` fetches.
candidate_version() {
    local version
    version=$(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V -r | sed -n 1p)
    if [ -z "$version" ]; then
        echo "cross_deps: no source package '$1': run scripts/deb_src.sh (as root) to add Debian's deb-src entries" >&2
        exit 1
    fi
    echo "$version"
}

# Fetches a source package, the newest version first; an older one of the
# same suite only when a mirror does not serve the newest (some serve no
# sources of security updates). Prints the version fetched.
fetch() {
    local pkg=$1 version
    for version in $(apt-cache showsrc --only-source "$pkg" | awk '/^Version:/ { print $2 }' | sort -V -r -u); do
        if (cd "$sources/downloads" && apt-get source --download-only -qq "$pkg=$version") >&2; then
            echo "$version"
            return 0
        fi
        echo "cross_deps: $pkg $version could not be fetched; trying the version before it" >&2
    done
    return 1
}

# Unpacks a source package (Debian's patches applied) into a folder of its
# own; the downloads are kept for the next time.
unpack() {
    local pkg=$1 version=$2 dir=$3
    local upstream=${version#*:}
    rm -rf "$dir"
    dpkg-source -x "$sources/downloads/${pkg}_${upstream}.dsc" "$dir" >/dev/null
}

# cmake_build SOURCE BUILD CONFIGURE-OPTIONS...; $target, when set, is the
# one target built.
cmake_build() {
    local src=$1 dir=$2
    shift 2
    nice cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$here/$toolchain" -DGREETCARD_DEPS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@"
    nice cmake --build "$dir" -j2 ${target:+--target "$target"}
}

build_zlib() {
    local src=$1 dir=$2
    # Its CMake project names both its libraries libz on some targets and
    # always makes the shared one too; the library is a handful of C files,
    # compiled here as its own Makefile would.
    mkdir -p "$dir" "$prefix/lib/pkgconfig" "$prefix/include"
    local c objects=()
    for c in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr gzclose gzlib gzread \
             gzwrite; do
        nice "$compiler" -O2 -D_LARGEFILE64_SOURCE=1 -c "$src/$c.c" -o "$dir/$c.o"
        objects+=("$dir/$c.o")
    done
    rm -f "$prefix/lib/libz.a"
    "$archiver" rcs "$prefix/lib/libz.a" "${objects[@]}"
    cp "$src/zlib.h" "$prefix/include/"
    cp "$src/zconf.h.in" "$prefix/include/zconf.h"
    local version
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
    sed -e "s|@prefix@|$prefix|" -e "s|@exec_prefix@|$prefix|" -e "s|@libdir@|$prefix/lib|" \
        -e "s|@sharedlibdir@|$prefix/lib|" -e "s|@includedir@|$prefix/include|" -e "s|@VERSION@|$version|" \
        "$src/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
}

build_libdeflate() {
    local src=$1
    # This version has only a Makefile, which builds in its source folder
    # (one of this target's own); the library alone, installed by hand.
    # Named libdeflate.a on every target, as its pkg-config file links it.
    nice make -C "$src" -j2 CC="$compiler" AR="$archiver" CFLAGS=-O2 DISABLE_SHARED=1 \
        STATIC_LIB_SUFFIX=.a libdeflate.a
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    cp "$src/libdeflate.a" "$prefix/lib/"
    cp "$src/libdeflate.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"/\1/p' "$src/libdeflate.h")
    sed -e "s|@PREFIX@|$prefix|" -e "s|@LIBDIR@|$prefix/lib|" -e "s|@INCDIR@|$prefix/include|" \
        -e "s|@VERSION@|$version|" "$src/libdeflate.pc.in" >"$prefix/lib/pkgconfig/libdeflate.pc"
}

build_libwebp() {
    local simd=ON threads=ON
    # WebAssembly here has neither SSE2 nor threads.
    if [ "$build" = build-browser ]; then simd=OFF threads=OFF; fi
    cmake_build "$1" "$2" -DWEBP_BUILD_LIBWEBPMUX=ON -DWEBP_ENABLE_SIMD=$simd -DWEBP_USE_THREAD=$threads \
        -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
        -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF
    nice cmake --install "$2"
}

build_freetype() {
    # zlib alone: no PNG, bzip2 or Brotli, and no HarfBuzz (which is built
    # against FreeType, not the other way round).
    cmake_build "$1" "$2" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DZLIB_ROOT="$prefix"
    nice cmake --install "$2"
}

build_harfbuzz() {
    # Without threads in WebAssembly, as the rest of that build: HarfBuzz
    # would otherwise ask every program linked with it for shared memory.
    local threads=()
    [ "$build" = build-browser ] && threads=(-DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON)
    cmake_build "$1" "$2" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_ICU=OFF \
        -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
        -DHB_BUILD_TESTS=OFF "${threads[@]}"
    nice cmake --install "$2"
}

declare -A rebuilt=()
start_all=$SECONDS
for pkg in "${packages[@]}"; do
    candidate=$(candidate_version "$pkg")
    dependency=${needs[$pkg]:-}
    recipe=$(recipe "$pkg")
    if [ -f "$stamps/$pkg" ] && [ "$(head -1 "$stamps/$pkg")" = "$pkg $candidate recipe $recipe" ] &&
       { [ -z "$dependency" ] || [ -z "${rebuilt[$dependency]:-}" ]; }; then
        echo "cross_deps: $pkg for $1: up to date ($(tail -1 "$stamps/$pkg"))"
        continue
    fi
    start=$SECONDS
    echo "cross_deps: $pkg $candidate for $1: building (log: $work/$pkg.log)"
    rm -f "$stamps/$pkg"
    # A subshell of its own, outside any condition, so that its first
    # failing command stops it.
    set +e
    (
        set -e
        version=$(fetch "$pkg")
        echo "$version" >"$work/$pkg.version"
        dir=$sources/$pkg-${version#*:}
        unpack "$pkg" "$version" "$dir"
        rm -rf "${work:?}/$pkg"
        "build_$pkg" "$dir" "$work/$pkg"
    ) >"$work/$pkg.log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        tail -30 "$work/$pkg.log" >&2
        echo "cross_deps: $pkg failed; the whole log is $work/$pkg.log" >&2
        exit 1
    fi
    version=$(cat "$work/$pkg.version")
    [ "$version" = "$candidate" ] || echo "cross_deps: $pkg: built from $version, as $candidate could not be fetched"
    printf '%s\n%s\n' "$pkg $candidate recipe $recipe" "built from $pkg $version" >"$stamps/$pkg"
    rebuilt[$pkg]=1
    echo "cross_deps: $pkg built in $((SECONDS - start)) s"
done

# Static only: a shared library here would be one the target has to ship.
if find "$prefix/lib" "$prefix/bin" -name '*.dll' -o -name '*.dll.a' -o -name '*.so*' 2>/dev/null | grep -q .; then
    echo "cross_deps: shared libraries found in $prefix; only static ones belong there" >&2
    exit 1
fi
grep -h "^built from" "$stamps"/* | sed "s/^built from //" >"$prefix/versions.txt"
echo "cross_deps: $1 libraries ready in $prefix ($((SECONDS - start_all)) s)"
