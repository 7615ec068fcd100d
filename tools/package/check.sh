#!/usr/bin/env bash
# Installs a flagfall .deb into a throwaway Debian 12 root made by debootstrap, its dependencies from apt, and plays
# it there as a player would: 5 headless frames to a picture that must not be blank, the save under $XDG_DATA_HOME;
# then purges the package and checks the player's save is still there. Needs root (debootstrap, chroot, mount).
#   check.sh PACKAGE.deb        FLAGFALL_DEBIAN_MIRROR overrides the mirror (default deb.debian.org)
set -euo pipefail
deb=$(realpath "${1:?usage: check.sh PACKAGE.deb}")
here=$(cd "$(dirname "$0")" && pwd)
mirror=${FLAGFALL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
say() { echo "package check: $*" >&2; }
fail() {
    say "FAILED: $*"
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounting /proc)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (Debian package debootstrap)"

start=$(date +%s)
work=$(mktemp -d /var/tmp/flagfall-root.XXXXXX)
root=$work/root
cleanup() {
    mountpoint -q "$root/proc" 2>/dev/null && umount "$root/proc"
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games \
    DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

say "making a Debian 12 root in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap: $(tail -5 "$work/debootstrap.log")"
mount -t proc proc "$root/proc"
made=$(date +%s)

# The package's own list of what it needs, less the version bounds that apt-get install does not take: dpkg -i
# below checks those, so a dependency the list lacks or bounds wrongly fails here.
depends=$(dpkg-deb -f "$deb" Depends | sed -e 's/([^)]*)//g' -e 's/|[^,]*//g' -e 's/,/ /g')
say "installing its dependencies from apt: $depends"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update: $(tail -5 "$work/apt.log")"
# shellcheck disable=SC2086 # one word per package
in_root apt-get install -y -qq --no-install-recommends $depends >>"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -5 "$work/apt.log")"
cp "$deb" "$root/tmp/flagfall.deb"
in_root dpkg -i /tmp/flagfall.deb >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
installed=$(date +%s)

in_root useradd -m -s /bin/sh player
player() { chroot --userspec=player:player "$root" env -i HOME=/home/player XDG_DATA_HOME=/home/player/.data \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 sh -c "cd / && $1"; }
player "flagfall --headless --frames 5 --screenshot /home/player/x.png" >"$work/run.txt" 2>&1 ||
    fail "the installed game exited non-zero: $(tail -5 "$work/run.txt")"
grep -q "could not be read" "$work/run.txt" && fail "the installed game misses its files: $(cat "$work/run.txt")"
python3 "$here/png_not_blank.py" "$root/home/player/x.png" || fail "the picture is blank"
save=$root/home/player/.data/flagfall/save.db
[ -s "$save" ] || fail "no save under \$XDG_DATA_HOME/flagfall (found: $(cd "$root/home/player" && find . -name save.db))"

in_root dpkg --purge flagfall >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(tail -5 "$work/dpkg.log")"
[ ! -e "$root/usr/games/flagfall" ] && [ ! -e "$root/usr/share/flagfall" ] || fail "purging left the game's files"
[ -s "$save" ] || fail "purging the package removed the player's save"
end=$(date +%s)
say "passed in $((end - start)) s (root $((made - start)) s, dependencies and package $((installed - made)) s," \
    "play and purge $((end - installed)) s)"
