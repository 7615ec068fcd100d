/*
 * Reveals a country's or province's new surface through a disc that grows from a chosen point.
 * startReveal stores a copy of the current surface in reveals_, so it has to run before the
 * surface is changed. While that entry exists, cachedSurface answers with the stored old look and
 * drawReveals paints the live surface clipped to the disc. stepReveals drops entries whose time is
 * up and marks their regions dirty, which hands the new look to the cache.
 */
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/time.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mapkit {

namespace {

// With a multiple of four, some sides face exactly left, right, up and down, so the polygon's
// bounding box is centre plus or minus radius. The quick rejection in DiscClipper::append relies
// on this.
constexpr int kWipeSides = 40; // the growing disc is drawn as a polygon of this many sides

/// A point of a clipped triangle: screen position and texture coordinate.
struct ClipPoint {
    engine::Vec2 position;
    engine::Vec2 uv;
};

/// Cuts a convex polygon by the half plane n·p <= d, keeping the inside.
void clipByHalfPlane(std::vector<ClipPoint>& polygon, std::vector<ClipPoint>& scratch, engine::Vec2 n, float d) {
    scratch.clear();
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ClipPoint& a = polygon[i];
        const ClipPoint& b = polygon[(i + 1) % count];
        const float da = n.x * a.position.x + n.y * a.position.y - d;
        const float db = n.x * b.position.x + n.y * b.position.y - d;
        if (da <= 0) {
            scratch.push_back(a);
        }
        // The edge crosses the line only when its ends lie on different sides, so da - db is never
        // zero here. With da = -2 and db = 6, t is 0.25 and the new point sits a quarter of the
        // way from a to b, with its texture coordinate blended alike.
        if ((da <= 0) != (db <= 0)) {
            const float t = da / (da - db);
            scratch.push_back({a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t});
        }
    }
    polygon.swap(scratch);
}

/// Appends the part of each triangle that lies inside the disc (centre, radius) as triangles.
class DiscClipper {
public:
    DiscClipper(engine::Vec2 centre, float radius) : centre_(centre), radius_(radius) {
        for (int i = 0; i < kWipeSides; ++i) {
            const float angle = static_cast<float>(i) * 6.2831853f / kWipeSides;
            normals_[static_cast<std::size_t>(i)] = {std::cos(angle), std::sin(angle)};
        }
        // Distance from the centre within which a point is certain to lie inside the polygon. It
        // is slightly cautious, as the sides touch the circle of the full radius: for radius 100
        // it is about 99.7.
        inner_ = radius * std::cos(3.14159265f / kWipeSides);
    }

    // Positions must be in the same space as the centre and radius. Triangles wholly inside are
    // copied unchanged, those outside the bounding box are dropped, and only the rest pay for the
    // 40 cuts.
    void append(std::vector<engine::Vertex>& out, const std::array<ClipPoint, 3>& triangle, engine::Color color) {
        float left = triangle[0].position.x, right = left, top = triangle[0].position.y, bottom = top;
        bool allInside = true;
        for (const ClipPoint& p : triangle) {
            left = std::min(left, p.position.x);
            right = std::max(right, p.position.x);
            top = std::min(top, p.position.y);
            bottom = std::max(bottom, p.position.y);
            allInside = allInside && (p.position - centre_).length() <= inner_;
        }
        // The polygon is convex, so three corners inside mean the whole triangle is inside.
        if (allInside) {
            for (const ClipPoint& p : triangle) {
                out.push_back({p.position, p.uv, color});
            }
            return;
        }
        if (right < centre_.x - radius_ || left > centre_.x + radius_ || bottom < centre_.y - radius_ ||
            top > centre_.y + radius_) {
            return;
        }
        polygon_.assign(triangle.begin(), triangle.end());
        for (const engine::Vec2& n : normals_) {
            // The last argument places the side at radius from the centre along n. With centre
            // (100, 50), radius 20 and n = (1, 0) it is 120, which keeps x <= 120.
            clipByHalfPlane(polygon_, scratch_, n, n.x * centre_.x + n.y * centre_.y + radius_);
            if (polygon_.size() < 3) {
                return;
            }
        }
        // A fan around the first point, valid because the polygon is convex: five points give
        // three triangles.
        for (std::size_t i = 1; i + 1 < polygon_.size(); ++i) {
            out.push_back({polygon_[0].position, polygon_[0].uv, color});
            out.push_back({polygon_[i].position, polygon_[i].uv, color});
            out.push_back({polygon_[i + 1].position, polygon_[i + 1].uv, color});
        }
    }

private:
    engine::Vec2 centre_;
    float radius_;
    float inner_;
    std::array<engine::Vec2, kWipeSides> normals_;
    std::vector<ClipPoint> polygon_;
    std::vector<ClipPoint> scratch_;
};

/// Fast at first, settling as it reaches the borders.
float easeOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

} // namespace

bool WorldMap::revealCountrySurface(int countryIndex, PlanePoint from, float seconds) {
    return startReveal(false, countryIndex, from, seconds);
}

bool WorldMap::revealProvinceSurface(int provinceIndex, PlanePoint from, float seconds) {
    return startReveal(true, provinceIndex, from, seconds);
}

std::optional<float> WorldMap::countryRevealProgress(int countryIndex) const {
    return revealProgress(false, countryIndex);
}

std::optional<float> WorldMap::provinceRevealProgress(int provinceIndex) const {
    return revealProgress(true, provinceIndex);
}

// Returns false and leaves running reveals alone if the index has no record or surface, the start
// point is not finite, or the duration is not positive and finite.
bool WorldMap::startReveal(bool province, int index, PlanePoint from, float seconds) {
    const std::vector<Region>* regions = nullptr;
    const SurfaceState* now = nullptr;
    if (province) {
        const Province* record = getProvince(index);
        regions = record ? &record->regions : nullptr;
        now = provinceSurfaceOf(index);
    } else {
        const Country* record = getCountry(index);
        regions = record ? &record->regions : nullptr;
        now = surfaceOf(index);
    }
    // Written as !(seconds > 0) so that NaN is refused too.
    if (!regions || !now || !(seconds > 0) || !std::isfinite(seconds) || !std::isfinite(from.x) ||
        !std::isfinite(from.y)) {
        return false;
    }
    // Distance from the start point to the farthest corner of the regions' bounds, so the full
    // disc covers every region. Both axes are scaled first, because a plane step in x and one in y
    // differ in length.
    float reach = 0;
    for (const Region& region : *regions) {
        for (const float x : {region.bounds.x, region.bounds.x + region.bounds.width}) {
            for (const float y : {region.bounds.y, region.bounds.y + region.bounds.height}) {
                reach = std::max(reach, std::hypot((x - from.x) * kWidth, (y - from.y) * kHeight));
            }
        }
    }
    // One entry per country or province: a repeated call restarts the reveal with a fresh
    // snapshot.
    std::erase_if(reveals_, [&](const Reveal& r) { return r.province == province && r.index == index; });
    reveals_.push_back({province, index, *now, from, engine::Time::timePrecise(), seconds, reach});
    return true;
}

// Empty when no reveal is held for the index. A finished one reports 1 until stepReveals removes
// it.
std::optional<float> WorldMap::revealProgress(bool province, int index) const {
    for (const Reveal& reveal : reveals_) {
        if (reveal.province == province && reveal.index == index) {
            const double elapsed = engine::Time::timePrecise() - reveal.start;
            return std::clamp(static_cast<float>(elapsed / reveal.duration), 0.0f, 1.0f);
        }
    }
    return std::nullopt;
}

// The reference may point into reveals_, so it must not be kept across startReveal or stepReveals.
const SurfaceState& WorldMap::cachedSurface(bool province, std::size_t index) const {
    for (const Reveal& reveal : reveals_) {
        if (reveal.province == province && static_cast<std::size_t>(reveal.index) == index) {
            return reveal.before;
        }
    }
    return province ? provinceSurfaces_[index] : countrySurfaces_[index];
}

void WorldMap::stepReveals() {
    const double now = engine::Time::timePrecise();
    std::erase_if(reveals_, [&](const Reveal& reveal) {
        if (now - reveal.start < reveal.duration) {
            return false;
        }
        // The cache takes over the new look.
        const auto& regions = reveal.province ? data_->provinces[static_cast<std::size_t>(reveal.index)].regions
                                              : data_->countries[static_cast<std::size_t>(reveal.index)].regions;
        // Without this the cached picture would keep the old look after the disc is gone.
        markDirty(regions);
        return true;
    });
}

void WorldMap::drawReveals(engine::Renderer& renderer, const engine::Camera& camera) {
    if (reveals_.empty()) {
        return;
    }
    const engine::Affine world = transform().worldMatrix();
    const float ppu = camera.pixelsPerUnit();
    const float halfW = static_cast<float>(camera.viewportWidth()) * 0.5f;
    const float halfH = static_cast<float>(camera.viewportHeight()) * 0.5f;
    auto toScreen = [&](PlanePoint p) {
        const float wx = world.a * p.x + world.c * p.y + world.tx;
        const float wy = world.b * p.x + world.d * p.y + world.ty;
        // World y grows upwards and screen y downwards, hence the swapped subtraction; the
        // camera's centre lands in the middle of the viewport.
        return engine::Vec2{(wx - camera.center.x) * ppu + halfW, (camera.center.y - wy) * ppu + halfH};
    };
    std::vector<engine::Vertex> vertices;
    for (const Reveal& reveal : reveals_) {
        const bool hidden = reveal.province ? provinceHidden_[static_cast<std::size_t>(reveal.index)] != 0
                                            : hidden_[static_cast<std::size_t>(reveal.index)] != 0;
        const SurfaceState& surface = reveal.province ? provinceSurfaces_[static_cast<std::size_t>(reveal.index)]
                                                      : countrySurfaces_[static_cast<std::size_t>(reveal.index)];
        // Only drawing is skipped; the reveal's clock runs on.
        if (hidden || !surface.visible) {
            continue;
        }
        const float t =
            std::clamp(static_cast<float>((engine::Time::timePrecise() - reveal.start) / reveal.duration), 0.0f, 1.0f);
        const float radius = reveal.reach * ppu * easeOut(t);
        if (radius < 0.5f) {
            continue;
        }
        DiscClipper clipper(toScreen(reveal.from), radius);
        const auto& regions = reveal.province ? data_->provinces[static_cast<std::size_t>(reveal.index)].regions
                                              : data_->countries[static_cast<std::size_t>(reveal.index)].regions;
        const engine::Color color = surface.painted ? surface.color : defaultColor;
        const engine::Color under = surface.painted ? surface.baseColor : defaultColor;
        for (std::size_t r = 0; r < regions.size(); ++r) {
            const Region& region = regions[r];
            // Without allRegions, only the first region carries the texture and the others get the
            // plain colour.
            const bool textured = surface.texture && (surface.allRegions || r == 0);
            const PlaneRect& b = region.bounds;
            // Refills the shared vertices buffer, so each result must be drawn before the next
            // call.
            auto clipped = [&](engine::Color tint, bool withUv) {
                vertices.clear();
                for (std::size_t i = 0; i + 2 < region.triangles.size(); i += 3) {
                    std::array<ClipPoint, 3> triangle;
                    for (std::size_t k = 0; k < 3; ++k) {
                        const PlanePoint& p = region.triangles[i + k];
                        engine::Vec2 uv{0, 0};
                        // Texture coordinates span the region's own bounds, with v flipped: the
                        // lowest y gets 1, the highest 0. Bounds without width or height keep (0,
                        // 0), which avoids dividing by zero.
                        if (withUv && b.width > 0 && b.height > 0) {
                            uv = {std::clamp((p.x - b.x) / b.width, 0.0f, 1.0f),
                                  std::clamp(1 - (p.y - b.y) / b.height, 0.0f, 1.0f)};
                        }
                        triangle[k] = {toScreen(p), uv};
                    }
                    clipper.append(vertices, triangle, tint);
                }
            };
            if (textured) {
                // The plain colour goes first, so it shows wherever the texture drawn over it is
                // transparent.
                clipped(under, false);
                renderer.drawTriangles(vertices, nullptr);
                clipped(color, true);
                renderer.drawTriangles(vertices, surface.texture.get());
            } else {
                clipped(color, false);
                renderer.drawTriangles(vertices, nullptr);
            }
        }
    }
}

} // namespace mapkit
