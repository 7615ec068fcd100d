/*
 * Builds a uniform grid over the map plane and answers which region lies under a point. The
 * constructor flattens the entities into one owner per region and one list of usable triangles,
 * then sorts triangle indices into cells by bounding box. A query looks at one cell only, which is
 * enough because a triangle is listed in each cell its bounds touch. Building and querying must
 * therefore turn coordinates into cells with the same function.
 */
#include "mapkit/hit_grid.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

// Shifts -0.5..0.5 to 0..1 and scales: with 360 columns, 0.25 gives 0.75 * 360 = 270. The clamp
// matters at exactly 0.5, which would give 360, one past the last cell.
int cellOf(float v, int count) {
    int c = static_cast<int>(std::floor((v + 0.5f) * static_cast<float>(count)));
    return std::clamp(c, 0, count - 1);
}

float cross(PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

// The three cross products share a sign when the point is inside, whichever way the triangle
// winds. A zero counts as neither sign, so edges and corners are hits.
bool pointInTriangle(PlanePoint p, PlanePoint a, PlanePoint b, PlanePoint c) {
    float d1 = cross(a, b, p);
    float d2 = cross(b, c, p);
    float d3 = cross(c, a, p);
    bool hasNegative = d1 < 0 || d2 < 0 || d3 < 0;
    bool hasPositive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNegative && hasPositive);
}

HitGrid::HitGrid(std::span<const Entity> entities, int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)) {
    for (const Entity& entity : entities) {
        for (std::size_t r = 0; r < entity.regions.size(); ++r) {
            const Region& region = entity.regions[r];
            auto owner = static_cast<std::uint32_t>(owners_.size());
            owners_.push_back({entity.index, static_cast<int>(r), region.area});
            for (std::size_t t = 0; t + 2 < region.triangles.size(); t += 3) {
                PlanePoint a = region.triangles[t];
                PlanePoint b = region.triangles[t + 1];
                PlanePoint c = region.triangles[t + 2];
                // A triangle without area would claim every point on its line (or, collapsed, everywhere).
                float twiceArea = cross(a, b, c);
                // The negated comparison also drops a NaN area.
                if (!(std::abs(twiceArea) > 0) || !std::isfinite(twiceArea)) {
                    continue;
                }
                triangles_.push_back({a, b, c, owner});
            }
        }
    }

    // Two passes (count, then fill) keep the per-cell lists in one flat array.
    auto cellCount = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    // Each count goes one slot late, so the running sum turns it into start offsets: cells holding
    // 2, 0 and 3 references give 0, 2, 2, 5.
    std::vector<std::uint32_t> counts(cellCount + 1, 0);
    auto forEachCell = [&](const Triangle& t, auto&& fn) {
        float minX = std::min({t.a.x, t.b.x, t.c.x});
        float maxX = std::max({t.a.x, t.b.x, t.c.x});
        float minY = std::min({t.a.y, t.b.y, t.c.y});
        float maxY = std::max({t.a.y, t.b.y, t.c.y});
        int x0 = cellOf(minX, columns_);
        int x1 = cellOf(maxX, columns_);
        int y0 = cellOf(minY, rows_);
        int y1 = cellOf(maxY, rows_);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                fn(static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x));
            }
        }
    };
    for (const Triangle& t : triangles_) {
        forEachCell(t, [&](std::size_t cell) { ++counts[cell + 1]; });
    }
    for (std::size_t i = 1; i <= cellCount; ++i) {
        counts[i] += counts[i - 1];
    }
    // Copied before the fill, which advances the entries of counts as write cursors.
    cellStart_ = counts;
    refs_.resize(counts[cellCount]);
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        forEachCell(triangles_[i], [&](std::size_t cell) { refs_[counts[cell]++] = static_cast<std::uint32_t>(i); });
    }
}

MapHit HitGrid::query(PlanePoint p, const std::vector<char>* excluded) const {
    // Written so that a NaN coordinate fails too; an empty cellStart_ means a default-constructed
    // grid.
    if (cellStart_.empty() || !(p.x >= -0.5f && p.x <= 0.5f && p.y >= -0.5f && p.y <= 0.5f)) {
        return {};
    }
    std::size_t cell = static_cast<std::size_t>(cellOf(p.y, rows_)) * static_cast<std::size_t>(columns_) +
                       static_cast<std::size_t>(cellOf(p.x, columns_));
    const Owner* best = nullptr;
    for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const Triangle& t = triangles_[refs_[i]];
        const Owner& owner = owners_[t.owner];
        if (best == &owner) {
            continue;
        }
        if (excluded && owner.index >= 0 && static_cast<std::size_t>(owner.index) < excluded->size() &&
            (*excluded)[static_cast<std::size_t>(owner.index)]) {
            continue;
        }
        // Ties in area go to the lower entity index, so the result doesn't depend on the order of
        // triangles in the cell.
        if (best && (owner.area > best->area || (owner.area == best->area && owner.index >= best->index))) {
            continue; // cannot beat the current winner
        }
        if (pointInTriangle(p, t.a, t.b, t.c)) {
            best = &owner;
        }
    }
    return best ? MapHit{best->index, best->region} : MapHit{};
}

} // namespace mapkit
