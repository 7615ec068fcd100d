#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the libraries (cached per version by deps.sh), the packed assets
# (the baked map, the flags at most 512 px wide, one font), the game compiled by emscripten, and what makes the site
# installable and playable offline, each file with its .br and .gz twins.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$root/build-web
jobs=${FLAGFALL_JOBS:-8}
say() { echo "flagfall web: $*" >&2; }
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
start=$SECONDS

# Taken whole before use, so that a library that cannot be fetched or built stops the build here.
deps_list=$(FLAGFALL_JOBS=$jobs "$here/deps.sh")
mapfile -t deps <<<"$deps_list"

# The pack: only what the game reads at run time, under the names it reads them by.
pack=$out/pack
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$pack/baked" "$pack/flags/w512" "$pack/fonts"
cp -p "$root/assets/baked/world.ffmap" "$pack/baked/world.ffmap"
cp -p "$font" "$pack/fonts/DejaVuSans.ttf"
svg_dir=$root/assets/node_modules/svg-country-flags/svg
missing=()
while IFS= read -r code; do
    [ -n "$code" ] || continue
    png=$pack/flags/w512/$code.png
    if [ ! -f "$png" ] || [ "$svg_dir/$code.svg" -nt "$png" ]; then missing+=("$code"); fi
done <"$root/assets/baked/flags.txt"
if [ ${#missing[@]} -gt 0 ]; then
    # A 256-colour palette keeps flags looking the same at a third of the bytes.
    say "rendering ${#missing[@]} flags 512 px wide"
    printf '%s\n' "${missing[@]}" |
        xargs -P "$jobs" -I{} sh -c 'rsvg-convert -w 512 "$1/$3.svg" -o "$2/$3.full.tmp" &&
            { pngquant 256 --speed 1 --strip --force --output "$2/$3.png.tmp" -- "$2/$3.full.tmp" ||
              cp "$2/$3.full.tmp" "$2/$3.png.tmp"; } && rm "$2/$3.full.tmp" && mv "$2/$3.png.tmp" "$2/$3.png"' \
            sh "$svg_dir" "$pack/flags/w512" {}
fi

# The site is linked again whenever a packed file changes: the link depends on this list of them.
manifest=$out/pack.list
(cd "$pack" && find . -type f -printf '%p %s %T@\n' | sort) >"$manifest.new"
if cmp -s "$manifest.new" "$manifest"; then rm "$manifest.new"; else mv "$manifest.new" "$manifest"; fi

emcmake cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DFLAGFALL_TESTS=OFF -DFLAGFALL_WERROR=ON \
    "-DFLAGFALL_WEB_DEPS=$(IFS=';'; echo "${deps[*]}")" "-DFLAGFALL_WEB_PACK=$pack" >/dev/null
cmake --build "$out/game" -j "$jobs"
# The finished site is made in a folder beside it and swapped in whole.
rm -rf "$out/site.new"
cp -a "$out/game/site" "$out/site.new"
# Installable and playable offline (manifest, icons, service worker naming this build), and precompressed.
summary=$(python3 "$here/offline.py" "$out/site.new" "$root/packaging/flagfall.svg")
rm -rf "$out/site"
mv "$out/site.new" "$out/site"
say "site ready in build-web/site/ ($((SECONDS - start)) s): $summary"
