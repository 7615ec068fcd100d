#pragma once

#include "mapkit/map_data.h"

#include <memory>
#include <string>

namespace mapkit::testing {

/// An axis-aligned square region, two triangles, with its ring.
inline Region squareRegion(float x, float y, float size) {
    Region r;
    r.bounds = {x, y, size, size};
    r.area = size * size;
    PlanePoint a{x, y}, b{x + size, y}, c{x + size, y + size}, d{x, y + size};
    r.triangles = {a, b, c, a, c, d};
    r.rings = {{a, b, c, d}};
    return r;
}

/// Three countries side by side along the equator, alphabetical:
///   0 "Alpha" -0.3..-0.1 (main region) plus an island 0.02 wide at (-0.45, 0.3) (region 1)
///   1 "Beta"  -0.1..0.1, split into provinces "Beta West" (id 101) and "Beta East" (id 102)
///   2 "Gamma"  0.1..0.3, and a small square (0.15, 0.05) 0.04 wide that also lies over Gamma: "Gamma" is the
///     larger one, so the small "Gamma Isle" province 201 of Gamma wins province hits there.
/// Plus a tiny country "Zeta" of 0.02 at (0.2, -0.05) lying on top of Gamma (the smaller country wins).
inline std::shared_ptr<const MapData> threeCountryMap() {
    auto data = std::make_shared<MapData>();
    auto country = [&](std::string name, std::string iso, std::vector<Region> regions) {
        Country c;
        c.index = static_cast<int>(data->countries.size());
        c.name = std::move(name);
        c.iso = std::move(iso);
        c.regions = std::move(regions);
        const PlaneRect& b = c.regions.front().bounds;
        c.centre = {b.x + b.width / 2, b.y + b.height / 2};
        c.labelPoint = c.centre;
        data->countries.push_back(std::move(c));
    };
    country("Alpha", "AL", {squareRegion(-0.3f, -0.1f, 0.2f), squareRegion(-0.45f, 0.3f, 0.02f)});
    country("Beta", "BE", {squareRegion(-0.1f, -0.1f, 0.2f)});
    country("Gamma", "GA", {squareRegion(0.1f, -0.1f, 0.2f)});
    country("Zeta", "", {squareRegion(0.2f, -0.05f, 0.02f)});

    auto province = [&](int countryIndex, int id, std::string name, Region region) {
        Province p;
        p.id = id;
        p.index = static_cast<int>(data->provinces.size());
        p.name = std::move(name);
        p.centre = {region.bounds.x + region.bounds.width / 2, region.bounds.y + region.bounds.height / 2};
        p.regions = {std::move(region)};
        data->countries[static_cast<std::size_t>(countryIndex)].provinces.push_back(p.index);
        data->provinces.push_back(std::move(p));
    };
    Region west = squareRegion(-0.1f, -0.1f, 0.1f);
    west.bounds.height = 0.2f;
    west.area = 0.02f;
    west.triangles = {{-0.1f, -0.1f}, {0.0f, -0.1f}, {0.0f, 0.1f}, {-0.1f, -0.1f}, {0.0f, 0.1f}, {-0.1f, 0.1f}};
    Region east = west;
    for (auto& p : east.triangles) {
        p.x += 0.1f;
    }
    east.bounds.x = 0.0f;
    province(1, 101, "Beta West", west);
    province(1, 102, "Beta East", east);
    province(2, 201, "Gamma Isle", squareRegion(0.15f, 0.05f, 0.04f));
    return data;
}

} // namespace mapkit::testing
