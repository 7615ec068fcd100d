#!/usr/bin/env bash
# `cmake --install` of a build into a scratch root: the binary, map and flags land in bin/ and share/flagfall/, the
# menu entry and AppStream metadata pass their validators, each icon is a square PNG of its folder's size, and the
# installed binary started from / plays 5 headless frames with its save under $XDG_DATA_HOME.
set -uo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "install test FAILED: $*"
    exit 1
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.txt" 2>&1 || fail "install: $(cat "$work/install.txt")"
share=$root/usr/share

for f in bin/flagfall share/flagfall/baked/world.ffmap share/flagfall/flags/w1280/de.png \
    share/applications/org.flagfall.Flagfall.desktop share/metainfo/org.flagfall.Flagfall.metainfo.xml \
    share/icons/hicolor/scalable/apps/flagfall.svg share/doc/flagfall/copyright share/man/man6/flagfall.6.gz; do
    [ -s "$root/usr/$f" ] || fail "$f is missing"
done
desktop-file-validate "$share/applications/org.flagfall.Flagfall.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/org.flagfall.Flagfall.metainfo.xml" >"$work/as.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/as.txt")"
python3 - "$share/icons/hicolor" <<'PY' || fail "icons"
import struct, sys
base = sys.argv[1]
for size in (48, 64, 128, 256, 512):
    path = f"{base}/{size}x{size}/apps/flagfall.png"
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path} is not a PNG")
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != (size, size):
        sys.exit(f"{path} is {w}x{h}")
PY

mkdir -p "$work/xdg"
(cd / && XDG_DATA_HOME=$work/xdg "$root/usr/bin/flagfall" --headless --frames 5 --screenshot "$work/x.png") \
    >"$work/out.txt" 2>&1 || fail "the installed game exited $?: $(tail -5 "$work/out.txt")"
grep -q "could not be read" "$work/out.txt" && fail "the installed game misses its files: $(cat "$work/out.txt")"
[ -s "$work/x.png" ] || fail "no screenshot"
[ -f "$work/xdg/flagfall/save.db" ] || fail "the save is not under \$XDG_DATA_HOME/flagfall"
echo "install test passed"
