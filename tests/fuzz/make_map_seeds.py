#!/usr/bin/env python3
"""Writes the small baked-map files that seed the map asset fuzzer (tests/fuzz/corpus/map_asset/).

Run by hand after a change of the map format: python3 tests/fuzz/make_map_seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "map_asset")


def string(text):
    data = text.encode()
    return struct.pack("<H", len(data)) + data


def point(x, y):
    return struct.pack("<ff", x, y)


def square_region(x, y, size, holes=0):
    rings = [[(x, y), (x + size, y), (x + size, y + size), (x, y + size)]]
    for h in range(holes):
        s = size / 4
        rings.append([(x + s, y + s), (x + 2 * s, y + s), (x + 2 * s, y + 2 * s)])
    body = struct.pack("<fffff", x, y, size, size, size * size)
    body += struct.pack("<I", len(rings))
    body += b"".join(struct.pack("<I", len(r)) for r in rings)
    body += b"".join(point(px, py) for r in rings for px, py in r)
    body += struct.pack("<I", 2) + struct.pack("<6H", 0, 1, 2, 0, 2, 3)
    return body


def regions(*items):
    return struct.pack("<I", len(items)) + b"".join(items)


def country(name, iso, x, provinces=(), extra_regions=()):
    body = string(name) + string(iso) + point(x + 0.05, 0.05) + point(x + 0.05, 0.05)
    body += regions(square_region(x, 0.0, 0.1), *extra_regions)
    body += struct.pack("<I", len(provinces)) + b"".join(struct.pack("<I", p) for p in provinces)
    return body


def province(pid, name, x):
    return struct.pack("<i", pid) + string(name) + point(x + 0.025, 0.05) + regions(square_region(x, 0.0, 0.05))


def asset(countries, provinces):
    payload = b"".join(countries) + b"".join(provinces)
    payload += b"\0" * (-len(payload) % 4)
    h = 2166136261
    for i in range(0, len(payload) - 3, 4):
        h = ((h ^ struct.unpack_from("<I", payload, i)[0]) * 16777619) & 0xFFFFFFFF
    header = b"FFMAP" + bytes([1, 0, 0]) + struct.pack("<IIII", len(payload), h, len(countries), len(provinces))
    return header + payload


seeds = {
    "one_country": asset([country("Alpha", "AL", -0.3)], []),
    "three_countries": asset(
        [country("Alpha", "AL", -0.3, extra_regions=[square_region(-0.45, 0.3, 0.02, holes=1)]),
         country("Beta", "BE", -0.1, provinces=[0, 1]), country("Gamma", "", 0.1, provinces=[2])],
        [province(101, "Beta West", -0.1), province(102, "Beta East", -0.05), province(201, "Gamma Isle", 0.1)]),
    "empty_map": asset([], []),
}
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".ffmap"), "wb") as f:
        f.write(data)
