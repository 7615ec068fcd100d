// Writes the baked map in the "FFMAP" binary format read by src/mapkit/map_asset.cpp.
//
// Little-endian. Header (24 bytes): "FFMAP", u8 version, u16 0, u32 payload size, u32 payload checksum,
// u32 country count, u32 province count. Payload: the countries, then the provinces, zero-padded to 4 bytes.
//   string:   u16 byte length, UTF-8 bytes
//   region:   f32 x, y, width, height (bounds), f32 area, u32 ring count, u32 point count per ring,
//             f32 x, y per point (all rings in order), u32 triangle count,
//             3 vertex indices per triangle (u16 when the region has at most 65536 points, else u32)
//   country:  string name, string iso, f32 centre x, y, f32 label x, y, u32 region count, regions,
//             u32 province count, u32 province index each
//   province: i32 id, string name, f32 centre x, y, u32 region count, regions
// The checksum runs over the padded payload as u32 words: h = 2166136261; h = (h ^ word) * 16777619 (mod 2^32).
import fs from "node:fs";

export const kMagic = "FFMAP";
export const kVersion = 1;
const kHeaderSize = 24;

class ByteWriter {
    constructor() {
        this.buffer = Buffer.alloc(1 << 20);
        this.length = 0;
    }
    reserve(n) {
        if (this.length + n <= this.buffer.length) return;
        let size = this.buffer.length * 2;
        while (size < this.length + n) size *= 2;
        const next = Buffer.alloc(size);
        this.buffer.copy(next, 0, 0, this.length);
        this.buffer = next;
    }
    u8(v) { this.reserve(1); this.buffer.writeUInt8(v, this.length); this.length += 1; }
    u16(v) { this.reserve(2); this.buffer.writeUInt16LE(v, this.length); this.length += 2; }
    u32(v) { this.reserve(4); this.buffer.writeUInt32LE(v, this.length); this.length += 4; }
    i32(v) { this.reserve(4); this.buffer.writeInt32LE(v, this.length); this.length += 4; }
    f32(v) { this.reserve(4); this.buffer.writeFloatLE(v, this.length); this.length += 4; }
    string(s) {
        const bytes = Buffer.from(s, "utf8");
        if (bytes.length > 0xffff) throw new Error(`string too long: ${s.slice(0, 40)}`);
        this.u16(bytes.length);
        this.reserve(bytes.length);
        bytes.copy(this.buffer, this.length);
        this.length += bytes.length;
    }
    bytes() { return this.buffer.subarray(0, this.length); }
}

function writeRegion(w, region) {
    for (const v of region.bounds) w.f32(v);
    w.f32(region.area);
    w.u32(region.rings.length);
    for (const ring of region.rings) w.u32(ring.length);
    for (const v of region.flat) w.f32(v);
    const pointCount = region.flat.length / 2;
    w.u32(region.indices.length / 3);
    if (pointCount <= 65536) for (const i of region.indices) w.u16(i);
    else for (const i of region.indices) w.u32(i);
}

export function checksum(payload) {
    let h = 2166136261;
    for (let i = 0; i < payload.length; i += 4) h = Math.imul(h ^ payload.readUInt32LE(i), 16777619) >>> 0;
    return h >>> 0;
}

/// Writes the file atomically (a temporary beside it, then renamed); returns its size in bytes.
export function writeMapAsset(file, countries, provinces) {
    const w = new ByteWriter();
    for (const c of countries) {
        w.string(c.name);
        w.string(c.iso);
        w.f32(c.centre[0]); w.f32(c.centre[1]);
        w.f32(c.labelPoint[0]); w.f32(c.labelPoint[1]);
        w.u32(c.regions.length);
        for (const r of c.regions) writeRegion(w, r);
        w.u32(c.provinces.length);
        for (const i of c.provinces) w.u32(i);
    }
    for (const p of provinces) {
        w.i32(p.id);
        w.string(p.name);
        w.f32(p.centre[0]); w.f32(p.centre[1]);
        w.u32(p.regions.length);
        for (const r of p.regions) writeRegion(w, r);
    }
    while (w.length % 4) w.u8(0);
    const payload = w.bytes();

    const header = Buffer.alloc(kHeaderSize);
    header.write(kMagic, 0, "latin1");
    header.writeUInt8(kVersion, 5);
    header.writeUInt16LE(0, 6);
    header.writeUInt32LE(payload.length, 8);
    header.writeUInt32LE(checksum(payload), 12);
    header.writeUInt32LE(countries.length, 16);
    header.writeUInt32LE(provinces.length, 20);

    const tmp = `${file}.tmp`;
    const fd = fs.openSync(tmp, "w");
    fs.writeSync(fd, header);
    fs.writeSync(fd, payload);
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    fs.renameSync(tmp, file);
    return header.length + payload.length;
}
