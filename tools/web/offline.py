#!/usr/bin/env python3
"""Makes a built site installable and playable offline, and precompresses it: python3 tools/web/offline.py SITE SVG

Renders the icons from the game's drawing, writes the web app manifest, names the build by the hashes of its files
(written into index.html and the service worker, with each file's hash), and writes .br and .gz beside each file
that they make smaller. Running it again on its own output gives the same site (so a changed file gives a new build).
"""
import gzip
import hashlib
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD_LINE = re.compile(r"var FLAGFALL_BUILD = '[^']*';")
ICONS = {"icons/icon-192.png": 192, "icons/icon-512.png": 512, "icons/apple-touch-icon.png": 180}
THEME = "#121c2e"
COMPRESSED = (".br", ".gz")


def manifest():
    return {
        "name": "Flagfall",
        "short_name": "Flagfall",
        "description": "Conquer the world map country by country in real-time battles.",
        "id": "./",
        "start_url": "./index.html",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",  # portrait and landscape both play
        "background_color": THEME,
        "theme_color": THEME,
        "icons": [{"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
                  {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
                  {"src": "icons/icon.svg", "sizes": "any", "type": "image/svg+xml", "purpose": "any"}],
    }


def site_files(site):
    """The files a page may ask for, by path relative to the site; the service worker and compressed twins aside."""
    return sorted(p.relative_to(site).as_posix() for p in site.rglob("*")
                  if p.is_file() and p.suffix not in COMPRESSED and p.name != "sw.js")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def main():
    site, svg = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    (site / "icons").mkdir(exist_ok=True)
    for name, size in ICONS.items():
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(svg), "-o", str(site / name)],
                       check=True)
    (site / "icons" / "icon.svg").write_bytes(svg.read_bytes())
    (site / "manifest.webmanifest").write_text(json.dumps(manifest(), indent=2) + "\n")

    # The build's name covers every file, index.html as it is before the name is written into it.
    index = site / "index.html"
    html = index.read_text()
    if not BUILD_LINE.search(html):
        sys.exit("offline: index.html has no FLAGFALL_BUILD line")
    html = BUILD_LINE.sub("var FLAGFALL_BUILD = '';", html)
    index.write_text(html)
    names = site_files(site)
    build = sha256("".join(f"{n} {sha256((site / n).read_bytes())}\n" for n in names).encode())[:16]
    index.write_text(BUILD_LINE.sub(f"var FLAGFALL_BUILD = '{build}';", html))
    files = {n: sha256((site / n).read_bytes()) for n in names}
    worker = (ROOT / "web" / "sw.js").read_text()
    worker = worker.replace("@FLAGFALL_BUILD@", build).replace("@FLAGFALL_FILES@", json.dumps(files, indent=2))
    (site / "sw.js").write_text(worker)

    totals = {".br": 0, ".gz": 0}
    for name in names + ["sw.js"]:
        path = site / name
        data = path.read_bytes()
        for suffix in COMPRESSED:
            twin = path.with_name(path.name + suffix)
            twin.unlink(missing_ok=True)
        packed = {".gz": gzip.compress(data, 9, mtime=0),
                  ".br": subprocess.run(["brotli", "-q", "11", "-c", str(path)], check=True,
                                        stdout=subprocess.PIPE).stdout}
        for suffix, body in packed.items():
            if len(body) < len(data) * 0.95:  # pictures gain next to nothing
                path.with_name(path.name + suffix).write_bytes(body)
            totals[suffix] += min(len(body), len(data))
    print(f"build {build}: {len(names) + 1} files, {totals['.br'] / 1e6:.2f} MB brotli, "
          f"{totals['.gz'] / 1e6:.2f} MB gzip")


if __name__ == "__main__":
    main()
