// Writes the light world map that a browser's first visit draws before the full map is in:
//   node tools/web/litemap.mjs FULL.ffmap LIGHT.ffmap
// The same countries as the full map, in the same order, with the same names, codes, centres and label points, so
// that a country looked up by name on the light map is the one the battles find on the full map; their outlines
// are thinned (Douglas-Peucker, within kTolerance of the original line), islands too small to see at the campaign
// screen's widest framing are left out (never a country's largest region) and there are no provinces. Battles never
// run on it: it is a picture. Exits non-zero, naming the country, when a region cannot be triangulated faithfully.
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { writeMapAsset } from "../mapbake/ffmap_writer.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const assetsDir = path.resolve(here, "../../assets");
const requireFromAssets = createRequire(path.join(assetsDir, "package.json"));
const earcut = (await import(pathToFileURL(requireFromAssets.resolve("earcut")).href)).default;

// In plane units (the map's height is 1): two or three screen pixels at the campaign screen's closest framing,
// where the outline drawn over each border hides most of it.
const kTolerance = 0.001;
// Points are rounded to this grid (plane units; about a third of a pixel at that framing), so that the file's
// numbers share their low bits and compress to less.
const kGrid = 1 / 16384;
// Regions below this area (plane units squared; about two pixels across at that framing) are not drawn.
const kMinArea = 2.5e-7;
// Largest relative difference allowed between a thinned region's triangle area and its polygon area.
const kMaxAreaError = 0.005;

class Reader {
    constructor(bytes) {
        this.b = bytes;
        this.o = 24;
    }
    u16() { const v = this.b.readUInt16LE(this.o); this.o += 2; return v; }
    u32() { const v = this.b.readUInt32LE(this.o); this.o += 4; return v; }
    i32() { const v = this.b.readInt32LE(this.o); this.o += 4; return v; }
    f32() { const v = this.b.readFloatLE(this.o); this.o += 4; return v; }
    string() { const n = this.u16(); const s = this.b.toString("utf8", this.o, this.o + n); this.o += n; return s; }
    region() {
        const bounds = [this.f32(), this.f32(), this.f32(), this.f32()];
        const area = this.f32();
        const lengths = Array.from({ length: this.u32() }, () => this.u32());
        const rings = lengths.map((n) => Array.from({ length: n }, () => [this.f32(), this.f32()]));
        const points = lengths.reduce((s, n) => s + n, 0);
        const triangles = this.u32();
        this.o += triangles * 3 * (points <= 65536 ? 2 : 4);
        return { bounds, area, rings };
    }
}

function readMap(file) {
    const bytes = fs.readFileSync(file);
    if (bytes.toString("latin1", 0, 5) !== "FFMAP") throw new Error(`${file}: not a baked map`);
    const r = new Reader(bytes);
    const countryCount = bytes.readUInt32LE(16);
    const countries = [];
    for (let i = 0; i < countryCount; ++i) {
        const name = r.string();
        const iso = r.string();
        const centre = [r.f32(), r.f32()];
        const labelPoint = [r.f32(), r.f32()];
        const regions = Array.from({ length: r.u32() }, () => r.region());
        const provinces = r.u32();
        r.o += provinces * 4;
        countries.push({ name, iso, centre, labelPoint, regions });
    }
    return countries;
}

function ringArea(ring) {
    let a = 0;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) a += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
    return a / 2;
}

/// Douglas-Peucker over a closed ring: the two points farthest apart along it stay, and each half is thinned.
function thinRing(ring) {
    if (ring.length <= 4) return ring;
    const keep = new Uint8Array(ring.length);
    const far = ring.reduce((best, p, i) => {
        const d = (p[0] - ring[0][0]) ** 2 + (p[1] - ring[0][1]) ** 2;
        return d > best.d ? { d, i } : best;
    }, { d: -1, i: 0 }).i;
    keep[0] = keep[far] = 1;
    const stack = [[0, far], [far, ring.length]];
    while (stack.length) {
        const [a, b] = stack.pop();
        const pa = ring[a];
        const pb = ring[b % ring.length];
        const dx = pb[0] - pa[0];
        const dy = pb[1] - pa[1];
        const length = Math.hypot(dx, dy);
        let worst = -1;
        let worstAt = -1;
        for (let i = a + 1; i < b; ++i) {
            const p = ring[i];
            const d = length > 0 ? Math.abs(dy * (p[0] - pa[0]) - dx * (p[1] - pa[1])) / length
                                 : Math.hypot(p[0] - pa[0], p[1] - pa[1]);
            if (d > worst) { worst = d; worstAt = i; }
        }
        if (worst > kTolerance) {
            keep[worstAt] = 1;
            stack.push([a, worstAt], [worstAt, b]);
        }
    }
    const thinned = ring.filter((_, i) => keep[i]);
    return thinned.length >= 3 ? thinned : ring;
}

/// The ring on the grid, without the repeated points that rounding makes.
function snapRing(ring) {
    const out = [];
    for (const [x, y] of ring) {
        const p = [Math.round(x / kGrid) * kGrid, Math.round(y / kGrid) * kGrid];
        const last = out[out.length - 1];
        if (!last || last[0] !== p[0] || last[1] !== p[1]) out.push(p);
    }
    while (out.length > 1 && out[0][0] === out[out.length - 1][0] && out[0][1] === out[out.length - 1][1]) out.pop();
    return out;
}

/// A region as the writer takes it, triangulated and checked; null when its triangles miss its area.
function triangulate(rings) {
    if (rings.some((r) => r.length < 3)) return null;
    const flat = [];
    const holes = [];
    for (const ring of rings) {
        if (flat.length) holes.push(flat.length / 2);
        for (const [x, y] of ring) flat.push(Math.fround(x), Math.fround(y));
    }
    const area = Math.abs(ringArea(rings[0])) - rings.slice(1).reduce((s, r) => s + Math.abs(ringArea(r)), 0);
    if (!(area > 0)) return null;
    const indices = earcut(flat, holes, 2);
    let triangleArea = 0;
    for (let i = 0; i < indices.length; i += 3) {
        const [a, b, c] = [indices[i], indices[i + 1], indices[i + 2]];
        triangleArea += Math.abs((flat[2 * b] - flat[2 * a]) * (flat[2 * c + 1] - flat[2 * a + 1]) -
                                 (flat[2 * c] - flat[2 * a]) * (flat[2 * b + 1] - flat[2 * a + 1])) / 2;
    }
    if (Math.abs(triangleArea - area) / area > kMaxAreaError) return null;
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (const [x, y] of rings[0]) {
        minX = Math.min(minX, x); minY = Math.min(minY, y);
        maxX = Math.max(maxX, x); maxY = Math.max(maxY, y);
    }
    return { bounds: [minX, minY, maxX - minX, maxY - minY], area, rings, flat, indices };
}

function lightRegions(country) {
    const out = [];
    country.regions.forEach((region, i) => {
        if (i > 0 && region.area < kMinArea) return;
        const holes = region.rings.slice(1).filter((h) => Math.abs(ringArea(h)) >= kMinArea);
        // Where thinning or rounding made a ring cross itself or vanish, the region keeps more of its outline.
        const made = triangulate([region.rings[0], ...holes].map(thinRing).map(snapRing)) ||
                     triangulate(region.rings.map(snapRing)) || triangulate(region.rings);
        if (!made) throw new Error(`${country.name}: region ${i} cannot be triangulated`);
        out.push(made);
    });
    return out.sort((a, b) => b.area - a.area);
}

function main() {
    const [full, light] = process.argv.slice(2);
    if (!full || !light) throw new Error("usage: litemap.mjs FULL.ffmap LIGHT.ffmap");
    const countries = readMap(full).map((c) => ({ ...c, regions: lightRegions(c), provinces: [] }));
    const bytes = writeMapAsset(light, countries, []);
    const points = countries.reduce((s, c) => s + c.regions.reduce((t, r) => t + r.flat.length / 2, 0), 0);
    process.stderr.write(`litemap: ${countries.length} countries, ${points} points, ${(bytes / 1024).toFixed(0)} KiB\n`);
}

try {
    main();
} catch (e) {
    process.stderr.write(`litemap: FAILED: ${e.message}\n`);
    process.exit(1);
}
