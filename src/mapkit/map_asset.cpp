/*
 * Decodes a baked map into a MapData and gives up at the first rule the input breaks. loadMapAsset
 * pulls the file into memory and passes it to readMapAsset, which checks header, payload length
 * and checksum before one Reader walks the payload, countries first and then provinces. The read
 * functions share that Reader's position and error, so they must run in the order the fields have
 * in the file. After a failure reads yield zeros, so a check on a value just read asks ok() first,
 * or it would judge a zero that was never in the file.
 */
#include "mapkit/map_asset.h"

#include "engine/data_folder.h"
#include "engine/text_quote.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace mapkit {

namespace {

constexpr std::string_view kMagic = "FFMAP";
constexpr std::uint8_t kVersion = 1;
// Six 32-bit words: two for magic, version and reserved bytes, then payload size, checksum,
// country count and province count.
constexpr std::size_t kHeaderSize = 24;
// Far above the real asset (a few MB); a larger file is refused before anything is allocated for it.
constexpr std::uintmax_t kMaxFileSize = 256u << 20;
// Points lie in -0.5..0.5; float rounding of ±180° / 360 may overshoot by an ulp.
constexpr float kPlaneLimit = 0.5f + 1e-5f;
// Regions with at most this many points store their triangle indices as 16-bit values.
constexpr std::uint64_t kShortIndexLimit = 65536;

// Assembling the value byte by byte works on any host byte order and at any alignment. The casts
// come before the shifts so that a top byte of 0x80 or more does not land in the sign bit of an
// int.
std::uint32_t word(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The bits of a little-endian word as a float (memcpy: not every standard library this builds with has bit_cast).
float asFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// FNV-1a's constants, but folding in a whole 32-bit word per step, so a standard bytewise FNV-1a
// gives another value. One to three bytes left at the end are not hashed; the caller refuses such
// sizes beforehand.
std::uint32_t payloadChecksum(const unsigned char* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        h = (h ^ word(data + i)) * 16777619u;
    }
    return h;
}

/// Little-endian cursor over the payload. The first failure is kept with its offset; later reads return zeros.
class Reader {
public:
    // The bytes are borrowed and must outlive the reader. `base` only shifts reported offsets so
    // they count from the start of the file: with a base of 24, a failure at payload byte 100 is
    // reported as byte 124.
    Reader(const unsigned char* data, std::size_t size, std::size_t base) : data_(data), size_(size), base_(base) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t remaining() const { return size_ - pos_; }
    // Names the record being read. fail() copies it at the moment of the failure, so it has to be
    // set before the reads it describes.
    std::string context;

    // The result is always false, so a caller can fail and return in one statement. The offset is
    // the current position: just past a single value already read, but the start of the array for
    // points() and triangles(), which advance only once the whole array has passed.
    bool fail(std::string_view reason) {
        if (ok()) {
            error_ = std::string(reason) + " at byte " + std::to_string(base_ + pos_);
            if (!context.empty()) {
                error_ += " (" + context + ")";
            }
        }
        return false;
    }

    /// True when `count` items of `itemSize` bytes fit in what is left; fails as truncated otherwise.
    bool fits(std::uint64_t count, std::uint64_t itemSize) {
        if (!ok()) {
            return false;
        }
        // Dividing what is left, rather than multiplying the count, cannot overflow. With 10 bytes
        // left and 4-byte items, 2 fit and 3 fail. `itemSize` must not be zero.
        if (count > remaining() / itemSize) {
            return fail("truncated: " + std::to_string(count) + " items do not fit in the file");
        }
        return true;
    }

    std::uint16_t u16() {
        if (!fits(1, 2)) {
            return 0;
        }
        const std::uint16_t v = std::uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }

    std::uint32_t u32() {
        if (!fits(1, 4)) {
            return 0;
        }
        const std::uint32_t v = word(data_ + pos_);
        pos_ += 4;
        return v;
    }

    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    float f32() {
        const float v = asFloat(u32());
        // A NaN would slip through later comparisons such as `width < 0`, so it is stopped here.
        if (ok() && !std::isfinite(v)) {
            fail("non-finite number");
            return 0;
        }
        return v;
    }

    PlanePoint point() {
        // Braces evaluate their elements left to right, so x is read before y; function arguments
        // in parentheses would not promise that order.
        PlanePoint p{f32(), f32()};
        if (ok() && (std::fabs(p.x) > kPlaneLimit || std::fabs(p.y) > kPlaneLimit)) {
            fail("point outside the map plane");
        }
        return p;
    }

    /// Reads `count` plane points into `out` (replacing its contents), each checked to lie on the map plane.
    bool points(std::uint64_t count, std::vector<PlanePoint>& out) {
        if (!fits(count, 8)) {
            return false;
        }
        // Resized only after fits() has tied the count to the bytes present, so a corrupt count
        // cannot ask for a huge allocation.
        out.resize(std::size_t(count));
        const unsigned char* p = data_ + pos_;
        for (auto& point : out) {
            point.x = asFloat(word(p));
            point.y = asFloat(word(p + 4));
            p += 8;
            // Written so that a NaN fails too.
            if (!(std::fabs(point.x) <= kPlaneLimit && std::fabs(point.y) <= kPlaneLimit)) {
                return fail("point outside the map plane");
            }
        }
        pos_ += std::size_t(count) * 8;
        return true;
    }

    /// Reads `count` triangle corners as indices into `points` (16- or 32-bit) and stores the points they name.
    bool triangles(std::uint64_t count, bool shortIndices, const std::vector<PlanePoint>& points,
                   std::vector<PlanePoint>& out) {
        // `count` is in corners, not triangles, so the caller passes three per triangle.
        const std::size_t indexSize = shortIndices ? 2 : 4;
        if (!fits(count, indexSize)) {
            return false;
        }
        out.clear();
        out.reserve(std::size_t(count));
        const unsigned char* p = data_ + pos_;
        for (std::uint64_t i = 0; i < count; ++i, p += indexSize) {
            const std::uint32_t index = shortIndices ? std::uint32_t(p[0] | p[1] << 8) : word(p);
            if (index >= points.size()) {
                return fail("triangle index out of range");
            }
            out.push_back(points[index]);
        }
        pos_ += std::size_t(count) * indexSize;
        return true;
    }

    std::string string() {
        // A string is a 16-bit length followed by its bytes, with no terminator. An empty string
        // and a failed read both come back empty; ok() tells them apart.
        const std::uint16_t length = u16();
        if (!fits(length, 1)) {
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return s;
    }

    /// The rest of the payload must be the zero padding to a 4-byte boundary.
    bool atEnd() {
        if (!ok()) {
            return false;
        }
        // The payload size is a multiple of 4, so padding is at most 3 bytes: records ending one
        // byte past a boundary leave three zeros.
        if (remaining() >= 4 || std::any_of(data_ + pos_, data_ + size_, [](unsigned char b) { return b != 0; })) {
            return fail("unexpected data after the last record");
        }
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t base_;
    std::size_t pos_ = 0;
    std::string error_;
};

/// Buffers reused from region to region, so that reading allocates little beyond the records themselves.
struct Scratch {
    std::vector<std::uint32_t> ringSizes;
    std::vector<PlanePoint> points;
};

// Reads bounds, area, ring sizes, one flat run of points for all rings, then triangle indices into
// that run. Ring sizes of 5 and 3 make points 0 to 4 the outer ring and points 5 to 7 a hole.
bool readRegion(Reader& r, Region& region, Scratch& scratch) {
    region.bounds = PlaneRect{r.f32(), r.f32(), r.f32(), r.f32()};
    region.area = r.f32();
    if (r.ok() && (region.bounds.width < 0 || region.bounds.height < 0 || region.area < 0)) {
        return r.fail("negative region size");
    }
    const std::uint32_t ringCount = r.u32();
    if (r.ok() && ringCount == 0) {
        return r.fail("region without an outline");
    }
    if (!r.fits(ringCount, 4)) {
        return false;
    }
    scratch.ringSizes.resize(ringCount);
    // Summed in 64 bits: a 32-bit total could wrap to a small number, pass the size check and let
    // the ring copies below run past the points.
    std::uint64_t pointCount = 0;
    for (auto& size : scratch.ringSizes) {
        size = r.u32();
        if (r.ok() && size < 3) {
            return r.fail("ring with fewer than 3 points");
        }
        pointCount += size;
    }
    if (!r.points(pointCount, scratch.points)) {
        return false;
    }
    region.rings.resize(ringCount);
    auto next = scratch.points.begin();
    for (std::uint32_t i = 0; i < ringCount; ++i) {
        region.rings[i].assign(next, next + std::ptrdiff_t(scratch.ringSizes[i]));
        next += std::ptrdiff_t(scratch.ringSizes[i]);
    }
    // Triangle indices run over the rings' points in order, outer ring first.
    const std::uint32_t triangleCount = r.u32();
    // The index width is not stored but follows from the point count: 65536 points need indices up
    // to 65535 and still use 16 bits, while 65537 points switch to 32. The writer must apply the
    // same limit.
    return r.ok() && r.triangles(std::uint64_t(triangleCount) * 3, pointCount <= kShortIndexLimit, scratch.points,
                                 region.triangles);
}

bool readRegions(Reader& r, std::vector<Region>& regions, Scratch& scratch) {
    const std::uint32_t count = r.u32();
    if (r.ok() && count == 0) {
        return r.fail("no regions");
    }
    // A region takes at least 32 bytes (bounds, area, counts).
    if (!r.fits(count, 32)) {
        return false;
    }
    regions.resize(count);
    for (auto& region : regions) {
        if (!readRegion(r, region, scratch)) {
            return false;
        }
    }
    return true;
}

// Countries precede provinces in the payload, so their province indices are checked against the
// header's count before any province has been read.
bool readCountry(Reader& r, Country& c, std::uint32_t provinceCount, Scratch& scratch) {
    c.name = r.string();
    c.iso = r.string();
    if (r.ok() && c.name.empty()) {
        return r.fail("country without a name");
    }
    const bool isoValid =
        c.iso.empty() ||
        (c.iso.size() == 2 && std::all_of(c.iso.begin(), c.iso.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
    if (r.ok() && !isoValid) {
        return r.fail("bad alpha-2 code " + engine::quoteText(c.iso, 8));
    }
    // From here errors give the name instead of the position set by readMapAsset.
    r.context = "country " + engine::quoteText(c.name, 60);
    c.centre = r.point();
    c.labelPoint = r.point();
    if (!readRegions(r, c.regions, scratch)) {
        return false;
    }
    const std::uint32_t count = r.u32();
    if (!r.fits(count, 4)) {
        return false;
    }
    c.provinces.resize(count);
    for (auto& index : c.provinces) {
        const std::uint32_t value = r.u32();
        if (r.ok() && value >= provinceCount) {
            return r.fail("province index out of range");
        }
        // The payload size is a 32-bit number and a province takes at least 18 bytes, so an
        // accepted index stays far below the largest int.
        index = int(value);
    }
    return r.ok();
}

bool readProvince(Reader& r, Province& p, Scratch& scratch) {
    p.id = r.i32();
    p.name = r.string();
    if (r.ok() && p.name.empty()) {
        return r.fail("province without a name");
    }
    r.context = "province " + engine::quoteText(p.name, 60);
    p.centre = r.point();
    return readRegions(r, p.regions, scratch);
}

/// A file's bytes; not zero-filled first, as the read overwrites every byte.
struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
};

std::optional<FileBytes> readFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = path + ": no such file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read its size: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxFileSize) {
        error = path + ": too large for a map (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    FileBytes bytes{std::unique_ptr<unsigned char[]>(new unsigned char[std::size_t(size)]), std::size_t(size)};
    std::ifstream in(path, std::ios::binary);
    // read() fails unless it gets exactly `size` bytes, so a file that shrank since its size was
    // taken is an error. An empty file passes here and is refused by the header check.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data.get()), std::streamsize(size))) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<MapData> loadMapAsset(const std::string& path, std::string& error) {
    auto file = readFile(path, error);
    if (!file) {
        return std::nullopt;
    }
    // The records hold their own copies, so the file buffer can go when this returns.
    return readMapAsset(file->data.get(), file->size, path, error);
}

std::optional<MapData> readMapAsset(const unsigned char* bytes, std::size_t fileSize, const std::string& path,
                                    std::string& error) {
    // The order of checks matters: length before any byte is touched, version before the remaining
    // fields are interpreted, and payload size before the checksum runs over that many bytes.
    if (fileSize < kHeaderSize) {
        error = path + ": truncated: " + std::to_string(fileSize) + " bytes, shorter than the header";
        return std::nullopt;
    }
    if (std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0) {
        error = path + ": not a map file (no FFMAP magic)";
        return std::nullopt;
    }
    if (bytes[5] != kVersion) {
        error = path + ": map format version " + std::to_string(bytes[5]) + ", this build reads version " +
                std::to_string(kVersion) + " (bake the map again)";
        return std::nullopt;
    }
    Reader header(bytes, kHeaderSize, 0);
    header.u32(); // magic, version and reserved bytes, checked above
    header.u32();
    const std::uint32_t payloadSize = header.u32();
    const std::uint32_t checksum = header.u32();
    const std::uint32_t countryCount = header.u32();
    const std::uint32_t provinceCount = header.u32();
    const std::size_t actualPayload = fileSize - kHeaderSize;
    if (payloadSize != actualPayload) {
        error = path + (payloadSize > actualPayload ? ": truncated: " : ": trailing bytes: ") + "header says " +
                std::to_string(payloadSize) + " payload bytes, file has " + std::to_string(actualPayload);
        return std::nullopt;
    }
    if (payloadSize % 4 != 0 || payloadChecksum(bytes + kHeaderSize, payloadSize) != checksum) {
        error = path + ": corrupt: payload checksum does not match";
        return std::nullopt;
    }

    Reader r(bytes + kHeaderSize, payloadSize, kHeaderSize);
    MapData map;
    Scratch scratch;
    // A country takes at least 32 bytes and a province at least 18, so the counts cannot outgrow the file.
    if (r.fits(countryCount, 32) && r.fits(provinceCount, 18)) {
        map.countries.resize(countryCount);
        // The result of readCountry is dropped because a false comes with an error kept in the
        // reader, which ends this loop and skips the provinces.
        for (std::uint32_t i = 0; i < countryCount && r.ok(); ++i) {
            r.context = "country " + std::to_string(i);
            map.countries[i].index = int(i);
            readCountry(r, map.countries[i], provinceCount, scratch);
        }
        map.provinces.resize(r.ok() ? provinceCount : 0);
        for (std::uint32_t i = 0; i < provinceCount && r.ok(); ++i) {
            r.context = "province " + std::to_string(i);
            map.provinces[i].index = int(i);
            readProvince(r, map.provinces[i], scratch);
        }
        // Cleared so that an error about the end of the payload or a duplicate id is not blamed on
        // the last province.
        r.context.clear();
        r.atEnd();
    }
    if (r.ok()) {
        std::vector<int> ids;
        ids.reserve(map.provinces.size());
        for (const auto& p : map.provinces) {
            ids.push_back(p.id);
        }
        // Sorting puts equal ids side by side: 7, 3, 7 becomes 3, 7, 7, and 7 is reported.
        std::sort(ids.begin(), ids.end());
        if (auto dup = std::adjacent_find(ids.begin(), ids.end()); dup != ids.end()) {
            r.fail("province id " + std::to_string(*dup) + " is not unique");
        }
    }
    if (!r.ok()) {
        error = path + ": corrupt: " + r.error();
        return std::nullopt;
    }
    // Drops text left from an earlier call.
    error.clear();
    return map;
}

std::string defaultMapAssetPath() {
    return (engine::assetsFolder() / "baked" / "world.ffmap").string();
}

std::string defaultLightMapAssetPath() {
    return (engine::assetsFolder() / "baked" / "world-lite.ffmap").string();
}

} // namespace mapkit
