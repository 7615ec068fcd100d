#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the libraries (cached per version by deps.sh), the packed assets
# (the baked maps, the flags at most 512 px wide, one font; what the first screen needs preloaded, the rest in a
# pack fetched after the first frame), the game compiled by emscripten, and what makes the site installable and
# playable offline, each file with its .br and .gz twins.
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

# Two packs of what the game reads at run time, under the names it reads them by. The first, preloaded before the
# game starts, holds what the campaign screen needs: a light world map, the font cut down to the characters the
# game draws, and the flags of the countries a player may choose (every enemy is one of them). The late pack, which
# the page fetches after its first frame, holds the rest: the full map for the battles and the other flags.
pack=$out/pack
late=$out/late
rendered=$out/flags/w512
first_flags=" de fr ru us ca cn sa se it fi tr "
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$pack/baked" "$pack/flags/w512" "$pack/fonts" "$late/baked" "$late/flags/w512" "$rendered"
svg_dir=$root/assets/node_modules/svg-country-flags/svg
missing=()
while IFS= read -r code; do
    [ -n "$code" ] || continue
    png=$rendered/$code.png
    if [ ! -f "$png" ] || [ "$svg_dir/$code.svg" -nt "$png" ]; then missing+=("$code"); fi
done <"$root/assets/baked/flags.txt"
if [ ${#missing[@]} -gt 0 ]; then
    # A 256-colour palette keeps flags looking the same at a third of the bytes.
    say "rendering ${#missing[@]} flags 512 px wide"
    printf '%s\n' "${missing[@]}" |
        xargs -P "$jobs" -I{} sh -c 'rsvg-convert -w 512 "$1/$3.svg" -o "$2/$3.full.tmp" &&
            { pngquant 256 --speed 1 --strip --force --output "$2/$3.png.tmp" -- "$2/$3.full.tmp" ||
              cp "$2/$3.full.tmp" "$2/$3.png.tmp"; } && rm "$2/$3.full.tmp" && mv "$2/$3.png.tmp" "$2/$3.png"' \
            sh "$svg_dir" "$rendered" {}
fi
wanted=$out/wanted.list
: >"$wanted"
while IFS= read -r code; do
    [ -n "$code" ] || continue
    case $first_flags in *" $code "*) dest=$pack ;; *) dest=$late ;; esac
    cp -p "$rendered/$code.png" "$dest/flags/w512/$code.png"
    echo "$dest/flags/w512/$code.png" >>"$wanted"
done <"$root/assets/baked/flags.txt"
map=$root/assets/baked/world.ffmap
cp -p "$map" "$late/baked/world.ffmap"
if [ ! -f "$pack/baked/world-lite.ffmap" ] || [ "$map" -nt "$pack/baked/world-lite.ffmap" ] ||
    [ "$here/litemap.mjs" -nt "$pack/baked/world-lite.ffmap" ]; then
    node "$here/litemap.mjs" "$map" "$pack/baked/world-lite.ffmap"
fi
subset=$pack/fonts/DejaVuSans.ttf
python3 "$here/late_pack.py" chars "$map" "$root/src" "$out/font-chars.new" >/dev/null
if [ ! -f "$subset" ] || ! cmp -s "$out/font-chars.new" "$out/font-chars.txt" || [ "$font" -nt "$subset" ] ||
    [ "$here/build.sh" -nt "$subset" ]; then
    mv "$out/font-chars.new" "$out/font-chars.txt"
    # Without the hinting programs: a phone's screen of two pixels or more to the point draws well without them.
    pyftsubset "$font" --text-file="$out/font-chars.txt" --layout-features='*' --no-hinting \
        --output-file="$subset.tmp" 2>/dev/null
    mv "$subset.tmp" "$subset"
else
    rm "$out/font-chars.new"
fi
printf '%s\n' "$late/baked/world.ffmap" "$pack/baked/world-lite.ffmap" "$subset" >>"$wanted"
# What an earlier build put in the packs and this one does not.
find "$pack" "$late" -type f | sort | comm -23 - <(sort "$wanted") | xargs -r rm -f

# The site is linked again whenever a packed file changes: the link depends on this list of them.
manifest=$out/pack.list
(cd "$pack" && find . -type f -printf '%p %s %T@\n' | sort) >"$manifest.new"
if cmp -s "$manifest.new" "$manifest"; then rm "$manifest.new"; else mv "$manifest.new" "$manifest"; fi

# Optimised for size, across the game's own files at link time: the program is most of what the first picture
# waits for.
emcmake cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DFLAGFALL_TESTS=OFF -DFLAGFALL_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -flto -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-Oz -flto -DNDEBUG" \
    "-DFLAGFALL_WEB_DEPS=$(IFS=';'; echo "${deps[*]}")" "-DFLAGFALL_WEB_PACK=$pack" >/dev/null
cmake --build "$out/game" -j "$jobs"
# The finished site is made in a folder beside it and swapped in whole.
rm -rf "$out/site.new"
cp -a "$out/game/site" "$out/site.new"
python3 "$here/late_pack.py" pack "$late" "$out/site.new/late.data" >/dev/null
# Installable and playable offline (manifest, icons, service worker naming this build), and precompressed.
summary=$(python3 "$here/offline.py" "$out/site.new" "$root/packaging/flagfall.svg")
rm -rf "$out/site"
mv "$out/site.new" "$out/site"
say "site ready in build-web/site/ ($((SECONDS - start)) s): $summary"
