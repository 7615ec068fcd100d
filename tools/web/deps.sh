#!/usr/bin/env bash
# Builds the browser build's libraries with emscripten from Debian's source packages, each into its own folder
#   build-web/deps/<package>-<version>/{include,lib}
# kept until the package's version, the compiler or this recipe changes. Prints the folders, one a line, in link
# order (SDL2 last).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
deps=$root/build-web/deps
jobs=${FLAGFALL_JOBS:-8}
# Three libraries build at a time: each gets a third of the jobs.
jobs=$(( jobs >= 3 ? jobs / 3 : 1 ))
say() { echo "flagfall web: $*" >&2; }
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Fetched first and in full, so that a failed fetch stops the build here.
sources=$("$here/sources.sh" libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer sqlite3)
declare -A srcdir
while read -r pkg dir; do srcdir[$pkg]=$dir; done <<<"$sources"

# Bump when a recipe below changes what it builds; the compiler's version, the flags and each library's own recipe
# function are part of the key too, so a changed recipe rebuilds only its library.
recipe="recipe 1, $(emcc --version | head -1)"
# Optimised for size: the libraries are most of what a first visit downloads before the first picture.
flags="-Os -fexceptions"

# build NAME PACKAGE DEPENDENCY-FOLDERS... ; runs build_NAME SRC BUILD PREFIX when the folder is missing or stale.
built=()
build() {
    local name=$1 pkg=$2
    shift 2
    local src=${srcdir[$pkg]}
    local prefix=$deps/${src##*/}
    local stamp
    stamp="$recipe $flags $(declare -f "build_$name") $*"
    if [ ! -f "$prefix/.built" ] || [ "$(cat "$prefix/.built")" != "$stamp" ]; then
        say "building $name from ${src##*/} (once per version)"
        local start=$SECONDS
        rm -rf "$prefix" "$deps/work-$name"
        mkdir -p "$deps/work-$name"
        "build_$name" "$src" "$deps/work-$name" "$prefix" "$@" >"$deps/work-$name.log" 2>&1 ||
            { say "building $name failed; see $deps/work-$name.log"; tail -20 "$deps/work-$name.log" >&2; exit 1; }
        rm -rf "$deps/work-$name"
        echo "$stamp" >"$prefix/.built"
        say "$name built in $((SECONDS - start)) s"
    fi
    built+=("$prefix")
    eval "prefix_$name=\$prefix"
}

cmake_lib() { # src build prefix cmake-args...
    local src=$1 work=$2 prefix=$3
    shift 3
    emcmake cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=BOTH -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=BOTH "$@"
    cmake --build "$work" -j "$jobs"
    cmake --install "$work"
}

build_sdl2() {
    # SDL's own character set conversion (UTF-8, -16, -32) instead of the C library's, whose tables for East Asian
    # encodings the game never uses.
    cmake_lib "$1" "$2" "$3" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_SYSTEM_ICONV=OFF
}
build_image() {
    cmake_lib "$1" "$2" "$3" -DCMAKE_PREFIX_PATH="$4" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_GIF=OFF \
        -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
build_freetype() {
    # Only the modules a TrueType font needs (the game's one font): the drivers of the other formats stay out.
    cp -a "$1/." "$2/tree"
    printf 'FT_USE_MODULE( %s )\n' "FT_Module_Class, autofit_module_class" "FT_Driver_ClassRec, tt_driver_class" \
        "FT_Module_Class, psnames_module_class" "FT_Module_Class, sfnt_module_class" \
        "FT_Renderer_Class, ft_smooth_renderer_class" "FT_Renderer_Class, ft_raster1_renderer_class" \
        >"$2/tree/include/freetype/config/ftmodule.h"
    cmake_lib "$2/tree" "$2/build" "$3" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_ttf() {
    cmake_lib "$1" "$2" "$3" -DCMAKE_PREFIX_PATH="$4;$5" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_INCLUDE_DIRS="$5/include/freetype2" \
        -DFREETYPE_LIBRARY="$5/lib/libfreetype.a"
}
build_mixer() {
    # The game synthesises its sounds and music: only WAV stays of the decoders, nothing to load at run time.
    cmake_lib "$1" "$2" "$3" -DCMAKE_PREFIX_PATH="$4" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
        -DSDL2MIXER_WAVPACK=OFF
}
build_sqlite() {
    local src=$1 work=$2 prefix=$3
    # The source package is the full tree: the single-file amalgamation is generated with the host's compiler and
    # tclsh, then compiled for the browser. One thread, no WAL (the browser's file system has no shared memory),
    # and none of the JSON functions, shared cache or deprecated calls, which the game's store never uses.
    cp -a "$src/." "$work/tree"
    (cd "$work/tree" && ./configure --disable-tcl --disable-readline >/dev/null && make -j "$jobs" sqlite3.c)
    mkdir -p "$prefix/include" "$prefix/lib"
    emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DQS=0 \
        -DSQLITE_OMIT_JSON -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE \
        -c "$work/tree/sqlite3.c" -o "$work/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$work/tree/sqlite3.h" "$prefix/include/"
}

mkdir -p "$deps"
build sdl2 libsdl2 &
build freetype freetype &
build sqlite sqlite3 &
wait
# the background builds' variables are gone; rerun them (each is now a no-op) to collect the folders
build sdl2 libsdl2
build freetype freetype
build sqlite sqlite3
build image libsdl2-image "$prefix_sdl2" &
build ttf libsdl2-ttf "$prefix_sdl2" "$prefix_freetype" &
build mixer libsdl2-mixer "$prefix_sdl2" &
wait
built=()
build image libsdl2-image "$prefix_sdl2"
build ttf libsdl2-ttf "$prefix_sdl2" "$prefix_freetype"
build mixer libsdl2-mixer "$prefix_sdl2"
build sqlite sqlite3
build freetype freetype
build sdl2 libsdl2
printf '%s\n' "${built[@]}"
