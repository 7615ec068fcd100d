#!/usr/bin/env bash
# Fetches the Debian source packages the browser build compiles, one folder per version:
#   build-web/src/<package>-<version>/   (unpacked)
# Adds a deb-src twin of the Debian archive entries when apt has none, so that `apt-get source` works.
# Usage: tools/web/sources.sh PACKAGE...   prints "<package> <folder>" per package.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
src=$root/build-web/src
say() { echo "flagfall web: $*" >&2; }
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -n)

has_deb_src() {
    grep -rqsE '^(Types:.*\bdeb-src\b|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

# The archive entries in either of apt's formats: deb822 (debian.sources, as in Debian's container images) or
# one-line "deb URI SUITE COMPONENTS" lines (sources.list, as the installer and debootstrap write it).
if ! has_deb_src; then
    main=/etc/apt/sources.list.d/debian.sources
    if [ -f "$main" ]; then
        say "adding a deb-src entry for the archive and suites of $main"
        sed -E 's/^Types:.*$/Types: deb-src/' "$main" |
            "${sudo[@]}" tee /etc/apt/sources.list.d/flagfall-src.sources >/dev/null
    elif lines=$(find /etc/apt/sources.list /etc/apt/sources.list.d -maxdepth 1 -name '*.list' -type f \
        -exec grep -hE '^deb[[:space:]]' {} + 2>/dev/null) && [ -n "$lines" ]; then
        say "adding deb-src twins of the deb lines of /etc/apt/sources.list"
        sed -E 's/^deb[[:space:]]/deb-src /' <<<"$lines" |
            "${sudo[@]}" tee /etc/apt/sources.list.d/flagfall-src.list >/dev/null
    else
        say "apt has no Debian archive entry to take a deb-src entry from; add one by hand"
        exit 1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

version_of() { # the candidate source version apt would fetch
    apt-get source --print-uris -qq "$1" 2>/dev/null | awk -v p="$1" '$2 ~ ("^" p "_.*\\.dsc$") {
        v = $2; sub("^" p "_", "", v); sub("\\.dsc$", "", v); print v; exit }'
}

mkdir -p "$src"
for pkg in "$@"; do
    version=$(version_of "$pkg")
    if [ -z "$version" ]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        version=$(version_of "$pkg")
    fi
    [ -n "$version" ] || { say "apt knows no source package '$pkg'"; exit 1; }
    dir=$src/$pkg-$version
    if [ ! -f "$dir/.unpacked" ]; then
        say "fetching the source of $pkg $version"
        rm -rf "$dir" "$src/dl-$pkg"
        mkdir -p "$src/dl-$pkg"
        # apt downloads as its own user when it may write there (else it warns and downloads as root).
        [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1 && chown _apt "$src/dl-$pkg"
        (cd "$src/dl-$pkg" && apt-get source -qq --download-only "$pkg=$version" >/dev/null)
        dpkg-source --no-check -x "$src/dl-$pkg/${pkg}_${version#*:}.dsc" "$dir" >/dev/null
        rm -rf "$src/dl-$pkg"
        touch "$dir/.unpacked"
    fi
    echo "$pkg $dir"
done
