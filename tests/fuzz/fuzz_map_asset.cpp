// The baked map reader on damaged files. The header's payload size and checksum are recomputed first, so that the
// damage reaches the record checks instead of stopping at the checksum.
#include "mapkit/map_asset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t word(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    if (bytes.size() >= 24) {
        const std::size_t payload = bytes.size() - 24;
        put(&bytes[8], static_cast<std::uint32_t>(payload));
        std::uint32_t h = 2166136261u;
        for (std::size_t i = 24; i + 4 <= bytes.size(); i += 4) {
            h = (h ^ word(&bytes[i])) * 16777619u;
        }
        put(&bytes[12], h);
    }
    std::string error;
    const auto map = mapkit::readMapAsset(bytes.data(), bytes.size(), "fuzz.ffmap", error);
    if (map.has_value() == !error.empty()) {
        __builtin_trap(); // a refusal, and only a refusal, has a reason
    }
    for (char c : error) {
        if (static_cast<unsigned char>(c) < 0x20) {
            __builtin_trap(); // the reason is one printable line
        }
    }
    if (map) {
        for (const auto& country : map->countries) {
            for (int p : country.provinces) {
                if (p < 0 || static_cast<std::size_t>(p) >= map->provinces.size()) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
