#pragma once

#include "mapkit/map_data.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mapkit {

/// What a hit test found: the entity (country or province index) and which of its regions; -1 for none.
struct MapHit {
    int index = -1;
    int region = -1;
    explicit operator bool() const { return index >= 0; }
    friend bool operator==(const MapHit&, const MapHit&) = default;
};

/// Point-in-area look-up over the triangles of many entities. A uniform grid over the local plane lists, per cell,
/// the triangles whose bounds touch it, so a query tests only a handful of triangles. Where two entities overlap
/// at a point, the smaller region wins.
class HitGrid {
public:
    /// One entity to index: its position in the caller's list and its regions.
    struct Entity {
        int index = 0;
        std::span<const Region> regions;
    };

    HitGrid() = default;
    /// Builds the grid; `columns` × `rows` cells over -0.5..0.5 on both axes.
    explicit HitGrid(std::span<const Entity> entities, int columns = 360, int rows = 180);

    /// The entity under `p`. Entities whose flag in `excluded` (indexed by entity index) is non-zero are skipped.
    MapHit query(PlanePoint p, const std::vector<char>* excluded = nullptr) const;

    std::size_t triangleCount() const { return triangles_.size(); }
    std::size_t referenceCount() const { return refs_.size(); }

private:
    struct Triangle {
        PlanePoint a, b, c;
        std::uint32_t owner; // index into owners_
    };
    struct Owner {
        int index;
        int region;
        float area;
    };

    int columns_ = 0;
    int rows_ = 0;
    std::vector<Owner> owners_;
    std::vector<Triangle> triangles_;
    std::vector<std::uint32_t> cellStart_; // columns_ * rows_ + 1 offsets into refs_
    std::vector<std::uint32_t> refs_;      // triangle indices, grouped by cell
};

/// True when `p` lies inside or on the edge of the triangle (a, b, c), in either winding.
bool pointInTriangle(PlanePoint p, PlanePoint a, PlanePoint b, PlanePoint c);

} // namespace mapkit
