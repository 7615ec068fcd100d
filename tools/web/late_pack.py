#!/usr/bin/env python3
"""The browser build's two helpers for a first visit that does not wait for everything:

    python3 tools/web/late_pack.py pack FOLDER OUT    the files under FOLDER as one pack the page fetches after its
                                                      first frame
    python3 tools/web/late_pack.py chars MAP SRC OUT  every character the game can draw (the map's names, the
                                                      program's texts), for cutting the font down to them

A pack is a little-endian u32 header length, a JSON header {"size": bytes of the whole pack, "files": [[path,
bytes], ...]} and the files' bytes in that order; paths are relative to the assets folder. The same folder gives
the same pack byte for byte, so an unchanged build keeps its name.
"""
import json
import pathlib
import re
import struct
import sys


def pack(folder, out):
    folder = pathlib.Path(folder)
    files = sorted(p for p in folder.rglob("*") if p.is_file())
    entries = [[p.relative_to(folder).as_posix(), p.stat().st_size] for p in files]
    size = 0
    while True:  # the header names the pack's size, which includes the header
        header = json.dumps({"size": size, "files": entries}, separators=(",", ":")).encode()
        total = 4 + len(header) + sum(n for _, n in entries)
        if total == size:
            break
        size = total
    with open(out, "wb") as f:
        f.write(struct.pack("<I", len(header)))
        f.write(header)
        for p in files:
            f.write(p.read_bytes())
    return len(entries), size


def map_names(path):
    """Every country and province name of a baked map (see tools/mapbake/ffmap_writer.mjs for the layout)."""
    data = pathlib.Path(path).read_bytes()
    if data[:5] != b"FFMAP":
        sys.exit(f"late_pack: {path} is not a baked map")
    countries, provinces = struct.unpack_from("<II", data, 16)
    at = 24
    names = []

    def u32():
        nonlocal at
        (value,) = struct.unpack_from("<I", data, at)
        at += 4
        return value

    def string():
        nonlocal at
        (n,) = struct.unpack_from("<H", data, at)
        at += 2
        at += n
        return data[at - n:at].decode("utf-8")

    def region():
        nonlocal at
        at += 20  # bounds, area
        lengths = [u32() for _ in range(u32())]
        points = sum(lengths)
        at += 8 * points
        triangles = u32()  # read before `at` moves on: `at += u32()` would add to the old offset
        at += triangles * 3 * (2 if points <= 65536 else 4)

    for _ in range(countries):
        names.append(string())
        string()  # code
        at += 16  # centre, label point
        for _ in range(u32()):
            region()
        listed = u32()
        at += 4 * listed
    for _ in range(provinces):
        at += 4  # id
        names.append(string())
        at += 8  # centre
        for _ in range(u32()):
            region()
    return names


def chars(map_path, src, out):
    text = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    for name in map_names(map_path):
        text |= set(name)
    for path in sorted(pathlib.Path(src).rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        source = path.read_text(encoding="utf-8")
        text |= {c for c in source if ord(c) > 0x7F}
        text |= {chr(int(code, 16)) for code in re.findall(r"\\u([0-9A-Fa-f]{4})", source)}
    pathlib.Path(out).write_text("".join(sorted(text)), encoding="utf-8")
    return len(text)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "pack":
        count, size = pack(sys.argv[2], sys.argv[3])
        print(f"{count} files, {size / 1e6:.2f} MB")
    elif len(sys.argv) == 5 and sys.argv[1] == "chars":
        print(f"{chars(*sys.argv[2:])} characters")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
