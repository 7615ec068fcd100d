#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapkit {

/// A point of the map's local plane: x = longitude / 360, y = latitude / 180, both in -0.5..0.5.
struct PlanePoint {
    float x = 0;
    float y = 0;
};

/// Axis-aligned rectangle of the local plane; (x, y) is the south-west corner.
struct PlaneRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

/// The centre of a rectangle of the plane.
inline PlanePoint rectCentre(const PlaneRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

/// The smallest rectangle holding both.
inline PlaneRect unite(const PlaneRect& a, const PlaneRect& b) {
    float x0 = std::min(a.x, b.x);
    float y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width);
    float y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

/// One connected part of a country or province: its triangles and its outline rings.
struct Region {
    PlaneRect bounds;
    float area = 0;                             // in local-plane units squared
    std::vector<PlanePoint> triangles;          // three points per triangle
    std::vector<std::vector<PlanePoint>> rings; // outer ring first, then holes; not closed (last != first)
};

struct Province {
    int id = 0;    // unique over the whole map, stable across bakes
    int index = 0; // position in the map's province list
    std::string name;
    PlanePoint centre;           // label point of the data, else the pole of inaccessibility
    std::vector<Region> regions; // largest first
};

struct Country {
    int index = 0; // position in the map's country list (alphabetical by name)
    std::string name;
    std::string iso;             // ISO 3166-1 alpha-2, upper case; empty where the country has none
    PlanePoint centre;           // bounding-box centre of the main (largest) region
    PlanePoint labelPoint;       // a point inside the main region, for labels
    std::vector<Region> regions; // largest first
    std::vector<int> provinces;  // indices into MapData::provinces
};

/// The whole baked map, immutable once loaded; records live as long as the process.
struct MapData {
    std::vector<Country> countries;
    std::vector<Province> provinces;
};

} // namespace mapkit
