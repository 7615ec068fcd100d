/*
 * Draws the map as a cached picture with moving parts laid over it. The cache texture holds sea,
 * surfaces, outlines and names; render redraws it when something is marked dirty or the view has
 * changed, limits the work to the changed rectangle if it can, and copies it to the screen.
 * Reveals and blinks follow on top each time. Names are placed by placeLabel against discs and
 * covers, then by labelLayout against each other. Blinks with a common beat live in a second
 * texture that is faded in and out; others are drawn anew for each picture.
 */
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace mapkit {

namespace {

constexpr float kMinLabelPixels = 7; // smaller labels cannot be read; they are left out
// Closer zooms stop enlarging a name at this height.
constexpr float kMaxLabelPixels = 48;
/// Offsets of a label's halo copies, one pixel per unit of the halo's width.
/// True when a label box of `size` centred at `centre` comes within `margin` of one of the discs (centre, radius).
bool nearDisc(engine::Vec2 centre, engine::Vec2 size, const std::vector<std::pair<engine::Vec2, float>>& discs,
              float margin) {
    for (const auto& [disc, radius] : discs) {
        // Distance from the disc's centre to the nearest point of the box, which is zero along an
        // axis where the centre lies within the box's span. For a box 40 wide at x = 0 and a disc
        // at x = 30, dx is 10.
        const float dx = std::max(std::abs(disc.x - centre.x) - size.x * 0.5f, 0.0f);
        const float dy = std::max(std::abs(disc.y - centre.y) - size.y * 0.5f, 0.0f);
        if (dx * dx + dy * dy < (radius + margin) * (radius + margin)) {
            return true;
        }
    }
    return false;
}

/// True when two label boxes come within `gap` pixels of each other.
bool boxesTouch(const LabelBox& a, engine::Vec2 aCentre, const LabelBox& b, float gap) {
    // Doubling the distance between centres avoids halving the sizes. Widths of 40 and 60 with a
    // gap of 5 touch when the centres are less than 55 apart; both axes must be that close.
    return std::abs(aCentre.x - b.centre.x) * 2 < a.size.x + b.size.x + 2 * gap &&
           std::abs(aCentre.y - b.centre.y) * 2 < a.size.y + b.size.y + 2 * gap;
}

// The eight neighbours of a point; the middle is missing because the name itself is drawn there.
constexpr engine::Vec2 kHaloSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

/// Turns local-plane points into screen pixels for one camera and one map placement.
struct PlaneToScreen {
    // The camera's figures are copied here, so an instance holds for the camera as it is now and
    // must be made anew after it moves or zooms.
    PlaneToScreen(const engine::Affine& world, const engine::Camera& camera)
        : m(world), scale(camera.pixelsPerUnit()), cx(camera.center.x), cy(camera.center.y),
          halfW(static_cast<float>(camera.viewportWidth()) * 0.5f),
          halfH(static_cast<float>(camera.viewportHeight()) * 0.5f) {}
    engine::Vec2 operator()(PlanePoint p) const {
        float wx = m.a * p.x + m.c * p.y + m.tx;
        float wy = m.b * p.x + m.d * p.y + m.ty;
        // World y grows upwards and screen y downwards, hence the swapped subtraction. At 100
        // pixels per unit on a screen 1080 high, a point one unit above the camera's centre lands
        // on row 440.
        return {(wx - cx) * scale + halfW, (cy - wy) * scale + halfH};
    }
    engine::Affine m;
    float scale, cx, cy, halfW, halfH;
};

/// The local-plane rectangle a camera shows, for culling.
PlaneRect visiblePlane(const engine::Affine& world, const engine::Camera& camera) {
    engine::Affine inverse = world.inverse();
    float hw = camera.viewWidth() * 0.5f;
    float hh = camera.viewHeight * 0.5f;
    // Two opposite corners are enough for a map that is not rotated. The minimum and absolute
    // values below put them in order when the map is mirrored.
    engine::Vec3 a = inverse.apply({camera.center.x - hw, camera.center.y - hh, 0});
    engine::Vec3 b = inverse.apply({camera.center.x + hw, camera.center.y + hh, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Rectangles that only share an edge count as overlapping, so a region right at the border of the
// view is still drawn.
bool overlaps(const PlaneRect& a, const PlaneRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

/// How much a lifted plain surface is lightened towards white at its north edge; its south edge gets a third of it.
constexpr float kLift = 0.42f;
const engine::Color kShadow{0, 0, 0, 0.38f};

engine::Color towardsWhite(engine::Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

/// A plain region lit from above: lighter at its north edge than at its south edge.
void appendLitRegion(std::vector<engine::Vertex>& out, const Region& region, const PlaneToScreen& toScreen,
                     engine::Color color, engine::Vec2 shift = {0, 0}) {
    out.reserve(out.size() + region.triangles.size());
    const PlaneRect& b = region.bounds;
    // A region without height would divide by zero; it gets the southern shade throughout instead.
    const float inverse = b.height > 0 ? 1 / b.height : 0;
    for (const PlanePoint& p : region.triangles) {
        const float north = std::clamp((p.y - b.y) * inverse, 0.0f, 1.0f);
        // The factor runs from a third at the south edge to one at the north edge, so the colour
        // moves 0.14 of the way to white in the south and 0.42 in the north.
        out.push_back({toScreen(p) + shift, {0, 0}, towardsWhite(color, kLift * (1 + 2 * north) / 3)});
    }
}

void appendShifted(std::vector<engine::Vertex>& out, const Region& region, const PlaneToScreen& toScreen,
                   engine::Color color, engine::Vec2 shift) {
    out.reserve(out.size() + region.triangles.size());
    for (const PlanePoint& p : region.triangles) {
        out.push_back({toScreen(p) + shift, {0, 0}, color});
    }
}

void appendRegion(std::vector<engine::Vertex>& out, const Region& region, const PlaneToScreen& toScreen,
                  engine::Color color, const PlaneRect* uvBounds) {
    out.reserve(out.size() + region.triangles.size());
    for (const PlanePoint& p : region.triangles) {
        engine::Vec2 uv{0, 0};
        // Without usable bounds every vertex keeps coordinate 0, which is enough for triangles
        // drawn without a texture.
        if (uvBounds && uvBounds->width > 0 && uvBounds->height > 0) {
            // Texture rows run from the north edge down.
            // Clamped: the software rasterizer drops a whole batch when a coordinate strays outside 0..1 by
            // a rounding error.
            uv = {std::clamp((p.x - uvBounds->x) / uvBounds->width, 0.0f, 1.0f),
                  std::clamp(1 - (p.y - uvBounds->y) / uvBounds->height, 0.0f, 1.0f)};
        }
        out.push_back({toScreen(p), uv, color});
    }
}

// Draws each ring as a closed line, half its width on either side of the border. Every segment is
// a rectangle of two triangles, and the vertices are only appended, so the caller can send many
// regions out in one batch.
void appendRings(std::vector<engine::Vertex>& out, const Region& region, const PlaneToScreen& toScreen,
                 engine::Color color, float widthPixels, engine::Vec2 shift = {0, 0}) {
    float half = widthPixels * 0.5f;
    for (const auto& ring : region.rings) {
        if (ring.size() < 2) {
            continue;
        }
        // Starting at the last point makes the first segment the one that closes the ring.
        engine::Vec2 previous = toScreen(ring.back()) + shift;
        for (const PlanePoint& point : ring) {
            engine::Vec2 current = toScreen(point) + shift;
            engine::Vec2 d = current - previous;
            float length = d.length();
            // Points within a quarter of a pixel are passed over while previous stays put, so tiny
            // steps add up: with steps of 0.1 along a line, the third draws a segment 0.3 long. It
            // also keeps a zero length out of the division below.
            if (length > 0.25f) {
                // The segment's direction turned by a quarter and scaled to half the line's width.
                engine::Vec2 n{-d.y / length * half, d.x / length * half};
                engine::Vec2 a = previous + n, b = previous - n, c = current - n, e = current + n;
                out.insert(out.end(), {{a, {}, color}, {b, {}, color}, {c, {}, color}});
                out.insert(out.end(), {{a, {}, color}, {c, {}, color}, {e, {}, color}});
                previous = current;
            }
        }
    }
}

} // namespace

float WorldMap::labelHeight(int countryIndex) const {
    const LabelSettings& label = appliedLabels_[static_cast<std::size_t>(countryIndex)];
    if (label.fontSizeOverride) {
        return label.fontSize;
    }
    const Country& country = data_->countries[static_cast<std::size_t>(countryIndex)];
    if (country.regions.empty()) {
        // Zero is below the smallest readable size, so placeLabel leaves such a country's name
        // out.
        return 0;
    }
    // Sized by the country's main region, so that small countries get small labels.
    float widthWorld = country.regions.front().bounds.width * kWidth;
    // The height is 12% of the region's width in world units, within limits: 5 wide gives 0.6,
    // while 20 wide would give 2.4 and is held at 1.5.
    return std::clamp(widthWorld * 0.12f, 0.2f, 1.5f);
}

void WorldMap::render(engine::Renderer& renderer, const engine::Camera& camera) {
    ++pictures_;
    // Each cover carries the picture count at which it was last set. One set at count 5 survives
    // picture 6 and, unless it is set again, goes at picture 7. This comes before the cache is
    // examined, so a name freed by it returns in this very picture.
    for (auto it = labelCoversSeen_.begin(); it != labelCoversSeen_.end();) {
        if (it->second + 1 < pictures_) { // not set again since the last picture: its control is gone
            labelCovers_.erase(it->first);
            it = labelCoversSeen_.erase(it);
            markDirty();
        } else {
            ++it;
        }
    }
    engine::Affine world = transform().worldMatrix();
    // Packs the map's position and x scale into one value, only to compare the placement with the
    // one the cache was drawn for.
    engine::Vec3 origin{world.tx, world.ty, world.a};
    // The comparisons are exact, because even a small move shifts every pixel of the cache.
    bool viewChanged = camera.center.x != cachedCenter_.x || camera.center.y != cachedCenter_.y ||
                       camera.viewHeight != cachedHeight_ || camera.viewportWidth() != cachedWidth_ ||
                       camera.viewportHeight() != cachedPixelsHigh_ || !(origin == cachedOrigin_);
    if (!cache_ || cache_->width() != camera.viewportWidth() || cache_->height() != camera.viewportHeight()) {
        cache_ = renderer.createTarget(camera.viewportWidth(), camera.viewportHeight());
        // A new target does not hold the map yet, so all of it must be drawn.
        markDirty();
    }
    if (!cache_) {
        // No render target on this renderer: draw the surfaces straight to the screen every frame.
        if (seaShown()) {
            drawSea(renderer, {0, 0, camera.viewportWidth(), camera.viewportHeight()}, camera.viewportHeight());
        }
        renderCache(renderer, camera);
        drawReveals(renderer, camera);
        // Drawn directly, as the blink layer would need a render target as well.
        drawBlinks(renderer, camera);
        return;
    }
    if (dirty_ || viewChanged) {
        renderer.setTarget(cache_.get());
        std::optional<engine::PixelRect> part;
        // A partial redraw needs an unchanged view and only local changes; otherwise the pixels
        // outside the area would no longer fit those inside it.
        if (!wholeCacheDirty_ && !viewChanged && dirtyArea_) {
            part = dirtyPixels(world, camera);
        }
        // Three cases: an area with pixels is redrawn alone; an area that lies off the screen
        // needs no drawing, only the flags reset; no area at all means the whole cache.
        if (part && part->w > 0 && part->h > 0) {
            // Only what changed (one country taken) is drawn again: the rest of the cache stays as it is.
            renderer.setClip(*part);
            if (seaShown()) {
                drawSea(renderer, *part, camera.viewportHeight());
            } else {
                // Replaces the pixels instead of blending: blending a transparent colour would
                // leave the old picture standing.
                renderer.fillRectReplace(*part, engine::Color{0, 0, 0, 0});
            }
            const PlaneRect area = pixelsToPlane(*part, world, camera);
            renderCache(renderer, camera, &area);
            // The clip has to go before drawing returns to the screen, or the copy below would be
            // cut to the same rectangle.
            renderer.setClip(std::nullopt);
            ++partialCacheRedraws_;
        } else if (!part) {
            if (seaShown()) {
                drawSea(renderer, {0, 0, camera.viewportWidth(), camera.viewportHeight()}, camera.viewportHeight());
            } else {
                renderer.clear(engine::Color{0, 0, 0, 0});
            }
            renderCache(renderer, camera);
        }
        renderer.setTarget(nullptr);
        // The flags are cleared and the view is remembered only on this path, so the cache's
        // record always describes what was last drawn into it.
        dirty_ = false;
        wholeCacheDirty_ = false;
        dirtyArea_.reset();
        ++cacheRedraws_;
        cachedCenter_ = camera.center;
        cachedHeight_ = camera.viewHeight;
        cachedWidth_ = camera.viewportWidth();
        cachedPixelsHigh_ = camera.viewportHeight();
        cachedOrigin_ = origin;
    }
    // With the sea in it the cache covers the screen: a plain pixel copy, no blending.
    renderer.copyTexture(cache_.get(), {0, 0, camera.viewportWidth(), camera.viewportHeight()}, seaShown());
    drawReveals(renderer, camera);
    // Uses viewChanged as found before the cached view was updated above; comparing again here
    // would report no change and leave the blink layer at its old place.
    drawBlinkLayer(renderer, camera, viewChanged);
}

// Fills the given rows with the sea's gradient. The shade depends on the row's place on the full
// screen, not in the rectangle, so a partial redraw joins the rest without a seam.
void WorldMap::drawSea(engine::Renderer& renderer, const engine::PixelRect& rows, int screenHeight) const {
    const int height = std::max(1, screenHeight);
    // One row per shade: rows of the same bytes go out as one rectangle.
    auto shade = [&](int y) {
        // On a screen 1080 high, row 0 gives 0 and row 1079 gives 1. The inner maximum avoids
        // dividing by zero on a screen one row high.
        const float t = std::clamp(static_cast<float>(y) / static_cast<float>(std::max(1, height - 1)), 0.0f, 1.0f);
        const engine::Color c{seaTop.r + (seaBottom.r - seaTop.r) * t, seaTop.g + (seaBottom.g - seaTop.g) * t,
                              seaTop.b + (seaBottom.b - seaTop.b) * t, 1};
        // Shades are compared as rounded bytes, so rows that would look the same count as equal
        // despite small differences in the fractions.
        return std::array<int, 3>{static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                                  static_cast<int>(std::lround(c.b * 255))};
    };
    int from = rows.y;
    auto current = shade(from);
    for (int y = rows.y + 1; y <= rows.y + rows.h; ++y) {
        // One step past the last row the shade is -1, which no real row can have, so the final run
        // is drawn as well.
        const auto next = y < rows.y + rows.h ? shade(y) : std::array<int, 3>{-1, -1, -1};
        if (next != current) {
            renderer.fillRect({static_cast<float>(rows.x), static_cast<float>(from)},
                              {static_cast<float>(rows.w), static_cast<float>(y - from)},
                              engine::Color::bytes(current[0], current[1], current[2]));
            from = y;
            current = next;
        }
    }
}

// Gives the screen rectangle to redraw for the dirty area, which must be set. The result is cut to
// the screen and has no width or height when the area lies outside it.
engine::PixelRect WorldMap::dirtyPixels(const engine::Affine& world, const engine::Camera& camera) const {
    PlaneToScreen toScreen(world, camera);
    const PlaneRect& a = *dirtyArea_;
    const engine::Vec2 p = toScreen({a.x, a.y});
    const engine::Vec2 q = toScreen({a.x + a.width, a.y + a.height});
    // Outlines reach half their width past the regions, and every edge is anti-aliased by a pixel.
    float widest = 1;
    // The area does not tell which countries it came from, so the widest visible outline on the
    // map decides the padding.
    for (const OutlineState& outline : outlines_) {
        if (outline.visible) {
            widest = std::max(widest, outline.pixelWidth(camera.pixelsPerUnit()));
        }
    }
    // Half the widest outline plus three pixels: an outline of 8 pads by 7 on each side.
    const float pad = widest * 0.5f + 3;
    // Rounding goes outwards on all four sides so that pixels only partly covered are included.
    // The smaller and larger values are picked because the plane's lower edge is the lower one on
    // the screen, with the larger row number.
    const int left = std::max(0, static_cast<int>(std::floor(std::min(p.x, q.x) - pad)));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(p.y, q.y) - pad)));
    const int right = std::min(camera.viewportWidth(), static_cast<int>(std::ceil(std::max(p.x, q.x) + pad)));
    const int bottom = std::min(camera.viewportHeight(), static_cast<int>(std::ceil(std::max(p.y, q.y) + pad)));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

PlaneRect WorldMap::pixelsToPlane(const engine::PixelRect& pixels, const engine::Affine& world,
                                  const engine::Camera& camera) const {
    const engine::Affine inverse = world.inverse();
    const engine::Vec3 a =
        inverse.apply(camera.screenToWorld({static_cast<float>(pixels.x), static_cast<float>(pixels.y)}));
    const engine::Vec3 b = inverse.apply(
        camera.screenToWorld({static_cast<float>(pixels.x + pixels.w), static_cast<float>(pixels.y + pixels.h)}));
    // The top pixel row maps to the larger y, so the corners are put in order here.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Paints back to front into the target and clip the caller has set: countries, shadows and focused
// countries, provinces, province borders, outlines, names. The area only saves work by skipping
// regions outside it; it does not stop drawing from spilling over, which is the clip's task.
void WorldMap::renderCache(engine::Renderer& renderer, const engine::Camera& camera, const PlaneRect* area) {
    engine::Affine world = transform().worldMatrix();
    PlaneToScreen toScreen(world, camera);
    const PlaneRect view = visiblePlane(world, camera);
    // Surfaces and outlines are culled to the area being drawn; labels to the whole view, since one whose anchor
    // lies outside the area can still reach into it.
    PlaneRect visible = view;
    if (area) {
        const float x0 = std::max(view.x, area->x), y0 = std::max(view.y, area->y);
        const float x1 = std::min(view.x + view.width, area->x + area->width);
        const float y1 = std::min(view.y + view.height, area->y + area->height);
        visible = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    const auto& countries = data_->countries;
    const auto& provinces = data_->provinces;

    std::vector<engine::Vertex> plain;
    std::vector<engine::Vertex> textured;
    // Only blinks with a common beat are faded over the cache. In the other case drawBlinks paints
    // the mixed colour itself, so the cache keeps the countries' own surfaces.
    const bool blinkLayered = blinksShareABeat();
    // The surface is taken by value because a blink may replace it. The country index serves for
    // dimming and blinking, also when the regions belong to a province.
    auto drawSurface = [&](const std::vector<Region>& regions, SurfaceState surface, int country, bool lifted) {
        if (!surface.visible || regions.empty()) {
            return;
        }
        // Comparing the addresses of the region lists tells a country's own surface from a
        // province's, which arrives with its country's index too. Without it the provinces of a
        // blinking country would take the blink's colour.
        if (blinkLayered && country >= 0 && &regions == &countries[static_cast<std::size_t>(country)].regions) {
            if (const auto it = blinks_.find(country); it != blinks_.end()) {
                // Under its blink layer a blinking country shows the blink's second colour.
                surface = SurfaceState{true, it->second.second, nullptr, false, true, it->second.second};
            }
        }
        engine::Color color = surface.painted ? surface.color : defaultColor;
        for (std::size_t r = 0; r < regions.size(); ++r) {
            const Region& region = regions[r];
            if (!overlaps(region.bounds, visible)) {
                continue;
            }
            // Unless all regions are asked for, only the first carries the texture; the rest take
            // the plain colour.
            if (surface.texture && (surface.allRegions || r == 0)) {
                // A flag with transparent parts (Nepal's) shows the country's own colour there, never the sea.
                textured.clear();
                appendRegion(textured, region, toScreen,
                             shownColor(country, surface.painted ? surface.baseColor : defaultColor), nullptr);
                renderer.drawTriangles(textured, nullptr);
                textured.clear();
                appendRegion(textured, region, toScreen, shownColor(country, color), &region.bounds);
                renderer.drawTriangles(textured, surface.texture.get());
            } else if (lifted) {
                appendLitRegion(plain, region, toScreen, color);
            } else {
                appendRegion(plain, region, toScreen, shownColor(country, color), nullptr);
            }
        }
        // Plain parts go out in order with the textured ones, so later entities still cover earlier ones.
        if (!plain.empty()) {
            renderer.drawTriangles(plain, nullptr);
            plain.clear();
        }
    };

    // Countries outside the focus first, then the focused ones' shadows, then the focused ones over them.
    for (std::size_t c = 0; c < countries.size(); ++c) {
        if (!hidden_[c] && !isFocused(static_cast<int>(c))) {
            drawSurface(countries[c].regions, cachedSurface(false, c), static_cast<int>(c), false);
        }
    }
    // The shadow falls straight down by a 240th of the screen's height but at least 2 pixels: 3 on
    // a screen 720 high.
    const engine::Vec2 shadowShift{0, std::max(2.0f, std::round(static_cast<float>(camera.viewportHeight()) / 240))};
    if (anyFocus_) {
        // All shadows go out before any focused surface, so a shadow does not darken a focused
        // neighbour.
        for (std::size_t c = 0; c < countries.size(); ++c) {
            if (hidden_[c] || !isFocused(static_cast<int>(c)) || !cachedSurface(false, c).visible) {
                continue;
            }
            for (const Region& region : countries[c].regions) {
                if (overlaps(region.bounds, visible)) {
                    // Two copies, at half and at full distance, overlap near the country and make
                    // the shadow darker there than at its rim.
                    appendShifted(plain, region, toScreen, kShadow, shadowShift * 0.5f + engine::Vec2{1, 0});
                    appendShifted(plain, region, toScreen, kShadow, shadowShift);
                }
            }
        }
        if (!plain.empty()) {
            renderer.drawTriangles(plain, nullptr);
            plain.clear();
        }
        for (std::size_t c = 0; c < countries.size(); ++c) {
            if (!hidden_[c] && isFocused(static_cast<int>(c))) {
                drawSurface(countries[c].regions, cachedSurface(false, c), static_cast<int>(c), true);
            }
        }
    }
    for (std::size_t p = 0; p < provinces.size(); ++p) {
        const SurfaceState& surface = cachedSurface(true, p);
        // An unpainted province is not drawn, so its country's surface shows in its place.
        if (!provinceHidden_[p] && surface.painted) {
            const int country = provinceCountry_[p];
            drawSurface(provinces[p].regions, surface, country, isFocused(country));
        }
    }
    if (provinceBorders_) {
        std::vector<engine::Vertex> borders;
        for (std::size_t p = 0; p < provinces.size(); ++p) {
            const int country = provinceCountry_[p];
            // A province may have no country; the test for a negative index must come before the
            // lookup in hidden_.
            if (provinceHidden_[p] || country < 0 || hidden_[static_cast<std::size_t>(country)]) {
                continue;
            }
            for (const Region& region : provinces[p].regions) {
                if (overlaps(region.bounds, visible)) {
                    appendRings(borders, region, toScreen, provinceBorderColor_, 1.0f);
                }
            }
        }
        renderer.drawTriangles(borders, nullptr);
    }

    std::vector<engine::Vertex> lines;
    float pixelsPerUnit = camera.pixelsPerUnit();
    auto drawOutlines = [&](bool custom) {
        for (std::size_t c = 0; c < countries.size(); ++c) {
            const OutlineState& outline = outlines_[c];
            // The two passes exclude each other: a country with a visible outline of its own is
            // drawn in the custom pass only, and any other gets the default line if those are
            // switched on.
            if (hidden_[c] || outline.visible != custom || (!custom && !drawDefaultOutlines)) {
                continue;
            }
            engine::Color color = shownColor(static_cast<int>(c), custom ? outline.color : defaultOutlineColor);
            // At least one pixel, so an outline measured in world units does not vanish when the
            // view is far out.
            float width = custom ? std::max(1.0f, outline.pixelWidth(pixelsPerUnit)) : 1.0f;
            for (const Region& region : countries[c].regions) {
                if (overlaps(region.bounds, visible)) {
                    appendRings(lines, region, toScreen, color, width);
                }
            }
        }
        if (!lines.empty()) {
            renderer.drawTriangles(lines, nullptr);
            lines.clear();
        }
    };
    drawOutlines(false);
    drawOutlines(true); // set outlines over the default ones

    // Names come last, over everything else. The layout is worked out for the whole view even in a
    // partial redraw, so a name cut by the clip meets its other half at the same place.
    for (const auto& [c, box] : labelLayout(renderer, camera)) {
        drawLabel(renderer, static_cast<std::size_t>(c), box, {0, 0});
    }
}

void WorldMap::drawLabel(engine::Renderer& renderer, std::size_t c, const LabelBox& box, engine::Vec2 shift) const {
    // Weighs the channels by how bright they look: a white label has luminance 1 and gets a black
    // halo, a black one has 0 and gets a white halo.
    const float labelLuminance = 0.2126f * labelColor.r + 0.7152f * labelColor.g + 0.0722f * labelColor.b;
    const engine::Color haloColor =
        labelLuminance < 0.5f ? engine::Color{1, 1, 1, 0.75f} : engine::Color{0, 0, 0, 0.75f};
    const std::string& name = data_->countries[c].name;
    // A halo in the contrasting shade keeps the label readable over the sea and over dark flag stripes.
    const float halo = std::max(1.0f, std::round(box.pixels / 14));
    for (const engine::Vec2 step : kHaloSteps) {
        renderer.drawText(name, box.centre + shift + step * halo, box.pixels, haloColor, engine::TextAlign::Center);
    }
    renderer.drawText(name, box.centre + shift, box.pixels, labelColor, engine::TextAlign::Center);
}

// Decides which names appear and where. placeLabel first finds a place for each country by itself;
// the names are then taken from large to small, and each must keep clear of those already
// accepted.
std::vector<std::pair<int, LabelBox>> WorldMap::labelLayout(engine::Renderer& renderer,
                                                            const engine::Camera& camera) const {
    const engine::Affine world = transform().worldMatrix();
    const PlaneToScreen toScreen(world, camera);
    const PlaneRect view = visiblePlane(world, camera);
    const auto discs = obstacleDiscs(camera);
    std::vector<std::pair<int, LabelBox>> labels;
    // Countries enter in index order and the sort below is stable, so names of equal size are
    // ranked the same way every time and do not swap places between pictures.
    for (int c = 0; c < countryCount(); ++c) {
        if (const std::optional<LabelBox> box = placeLabel(c, renderer, camera, toScreen, view, discs)) {
            labels.emplace_back(c, *box);
        }
    }
    // Larger names first; a smaller one that would run into a name already drawn moves just below or above it when
    // that place is free, else it is left out, so no two names are drawn over each other.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.second.pixels > b.second.pixels; });
    std::vector<std::pair<int, LabelBox>> layout;
    std::vector<LabelBox> drawn;
    for (auto& entry : labels) {
        const int c = entry.first;
        LabelBox& box = entry.second; // a plain reference: the lambdas below capture it
        // A tenth of the name's height, at least one pixel: 3 for a height of 30.
        const float gap = std::max(1.0f, box.pixels / 10);
        auto free = [&](engine::Vec2 centre) {
            return std::none_of(drawn.begin(), drawn.end(),
                                [&](const LabelBox& other) { return boxesTouch(box, centre, other, gap); });
        };
        if (!free(box.centre)) {
            std::optional<engine::Vec2> moved;
            for (const LabelBox& other : drawn) {
                // Only names actually in the way offer new places, and the first place that is
                // free ends the search.
                if (moved || !boxesTouch(box, box.centre, other, gap)) {
                    continue;
                }
                // Half of both heights plus the gap, and one pixel more so that the two no longer
                // touch: heights of 30 and 20 with a gap of 2 give 28.
                const float clearY = (other.size.y + box.size.y) * 0.5f + gap + 1;
                for (const float y : {other.centre.y + clearY, other.centre.y - clearY}) {
                    const engine::Vec2 candidate{box.centre.x, y};
                    // The name moves only up or down, so its left and right edges need no new
                    // check.
                    const bool onScreen = y - box.size.y * 0.5f >= 0 &&
                                          y + box.size.y * 0.5f <= static_cast<float>(camera.viewportHeight());
                    const bool covered = std::any_of(labelCovers_.begin(), labelCovers_.end(), [&](const auto& cover) {
                        const LabelCover& r = cover.second;
                        return candidate.x + box.size.x * 0.5f > r.left && candidate.x - box.size.x * 0.5f < r.right &&
                               y + box.size.y * 0.5f > r.top && y - box.size.y * 0.5f < r.bottom;
                    });
                    // A moved name has lost the guarantees placeLabel gave it, so screen, covers
                    // and discs are all tested again, along with the other names.
                    if (onScreen && !covered && free(candidate) && !nearDisc(candidate, box.size, discs, gap)) {
                        moved = candidate;
                        break;
                    }
                }
            }
            if (!moved) {
                // A name left out is not added to drawn, so it does not block smaller ones after
                // it.
                continue;
            }
            box.centre = *moved;
        }
        drawn.push_back(box);
        layout.emplace_back(c, box);
    }
    return layout;
}

// Answers for one country without looking at other names, so labelLayout may still move or drop
// the label found here.
std::optional<LabelBox> WorldMap::labelBox(int countryIndex, engine::Renderer& renderer,
                                           const engine::Camera& camera) const {
    if (countryIndex < 0 || countryIndex >= countryCount()) {
        return std::nullopt;
    }
    const engine::Affine world = transform().worldMatrix();
    return placeLabel(countryIndex, renderer, camera, PlaneToScreen(world, camera), visiblePlane(world, camera),
                      obstacleDiscs(camera));
}

// Converts the obstacles to circles in screen pixels for this camera; they must be computed again
// when the view changes.
std::vector<std::pair<engine::Vec2, float>> WorldMap::obstacleDiscs(const engine::Camera& camera) const {
    std::vector<std::pair<engine::Vec2, float>> discs;
    if (labelObstacles_.empty()) {
        return discs;
    }
    PlaneToScreen toScreen(transform().worldMatrix(), camera);
    for (const auto& [key, obstacle] : labelObstacles_) {
        float radius = obstacle.radius * camera.pixelsPerUnit();
        // A disc smaller than its minimum diameter grows towards it, but only by the factor
        // allowed. A radius of 5 with a minimum of 30 and a growth of 2 becomes 10, not 15. A
        // growth below 1 counts as 1, so the disc does not shrink.
        if (radius * 2 < obstacle.minPixels) {
            radius = std::min(obstacle.minPixels * 0.5f, radius * std::max(1.0f, obstacle.maxGrowth));
        }
        discs.emplace_back(toScreen(obstacle.centre), radius);
    }
    return discs;
}

void WorldMap::setLabelCover(std::uintptr_t key, std::optional<LabelCover> cover) {
    auto it = labelCovers_.find(key);
    if (!cover) {
        if (it != labelCovers_.end()) {
            labelCovers_.erase(it);
            labelCoversSeen_.erase(key);
            markDirty();
        }
        return;
    }
    // The stamp is renewed before the check for changes, since render drops a cover that is not
    // set again between pictures even if it stayed the same.
    labelCoversSeen_[key] = pictures_;
    // An identical cover leaves the cache alone; otherwise a control that reports itself for each
    // picture would force a full redraw every time.
    if (it != labelCovers_.end() && it->second.left == cover->left && it->second.top == cover->top &&
        it->second.right == cover->right && it->second.bottom == cover->bottom &&
        it->second.leaveOut == cover->leaveOut) {
        return;
    }
    labelCovers_[key] = *cover;
    markDirty();
}

void WorldMap::setLabelObstacle(std::uintptr_t key, LabelObstacle obstacle) {
    auto it = labelObstacles_.find(key);
    // A radius that is zero, negative or NaN removes the obstacle. Unlike a cover, an obstacle
    // carries no stamp and stays until it is removed this way.
    if (!(obstacle.radius > 0)) {
        if (it != labelObstacles_.end()) {
            labelObstacles_.erase(it);
            markDirty();
        }
        return;
    }
    if (it != labelObstacles_.end() && it->second.centre.x == obstacle.centre.x &&
        it->second.centre.y == obstacle.centre.y && it->second.radius == obstacle.radius &&
        it->second.minPixels == obstacle.minPixels && it->second.maxGrowth == obstacle.maxGrowth) {
        return;
    }
    labelObstacles_[key] = obstacle;
    markDirty();
}

// Finds a place for one name, or none. It settles the size, slides the box onto the screen, moves
// it off the discs and last out from under covers; failing at any stage leaves the name out. The
// index must be valid. ToScreen is a template parameter because PlaneToScreen is local to this
// source file and cannot be named in the class's declaration.
template <class ToScreen>
std::optional<LabelBox> WorldMap::placeLabel(int countryIndex, engine::Renderer& renderer, const engine::Camera& camera,
                                             const ToScreen& toScreen, const PlaneRect& view,
                                             const std::vector<std::pair<engine::Vec2, float>>& discs) const {
    const std::size_t c = static_cast<std::size_t>(countryIndex);
    const auto& countries = data_->countries;
    const LabelSettings& label = appliedLabels_[c];
    if (hidden_[c] || !label.visible) {
        return std::nullopt;
    }
    const float pixelsPerUnit = camera.pixelsPerUnit();
    float pixels = labelHeight(countryIndex) * pixelsPerUnit;
    if (pixels < kMinLabelPixels) {
        return std::nullopt;
    }
    PlanePoint at{countries[c].labelPoint.x + label.offset.x, countries[c].labelPoint.y + label.offset.y};
    // The anchor point decides, not the box: once it leaves the view the name goes, even if part
    // of the text would still show.
    if (at.x < view.x || at.x > view.x + view.width || at.y < view.y || at.y > view.y + view.height) {
        return std::nullopt;
    }
    pixels = std::min(pixels, kMaxLabelPixels);
    if (!label.fontSizeOverride && !countries[c].regions.empty()) {
        // A label no wider than its country's main region, so that neighbours' names do not run together.
        float regionPixels = countries[c].regions.front().bounds.width * kWidth * pixelsPerUnit;
        float textPixels = renderer.measureText(countries[c].name, pixels).x;
        if (textPixels > regionPixels && textPixels > 0) {
            // Width is taken to grow in step with height: a text 120 wide at height 24 over a
            // region 80 wide is set at 16.
            pixels *= regionPixels / textPixels;
        }
        // Tested a second time, because fitting the name to its region may have made it too small
        // to read.
        if (pixels < kMinLabelPixels) {
            return std::nullopt;
        }
    }
    // Measured again, since the height may have changed after the first measurement.
    LabelBox box{toScreen(at), renderer.measureText(countries[c].name, pixels), pixels};
    // A seventh of the height, at least 2 pixels: 4 for a label of 28. That is about twice the
    // halo's width.
    const float margin = std::max(2.0f, pixels / 7);
    // A label near the edge of the screen slides inwards so that it is read whole (on a tall phone screen a wide
    // country's name is wider than the room beside its base).
    const engine::Vec2 screen{static_cast<float>(camera.viewportWidth()), static_cast<float>(camera.viewportHeight())};
    auto onScreen = [&](engine::Vec2 centre) {
        for (const int axis : {0, 1}) {
            const float half = (axis == 0 ? box.size.x : box.size.y) * 0.5f + margin;
            float& value = axis == 0 ? centre.x : centre.y;
            const float extent = axis == 0 ? screen.x : screen.y;
            // With half the box and its margin at 60 on a screen 400 wide, the centre is kept
            // between 60 and 340. If the box does not fit, the limits would cross, which
            // std::clamp does not allow, so that axis is left as it is.
            if (2 * half < extent) {
                value = std::clamp(value, half, extent - half);
            }
        }
        return centre;
    };
    box.centre = onScreen(box.centre);
    // Labels keep clear of the bases' discs, with a halo's room to spare: below the disc in the way, else above,
    // else beside it.
    auto hits = [&](const engine::Vec2 centre) { return nearDisc(centre, box.size, discs, margin); };
    // Last, out from under the covers: just below or above the one in the way, else not at all.
    auto keptOut = [&](LabelBox placed) -> std::optional<LabelBox> {
        // Returns the first cover the box would touch at that centre, or null. The pointer goes
        // into labelCovers_ and holds only while that map is unchanged.
        auto under = [&](engine::Vec2 centre) -> const LabelCover* {
            for (const auto& [key, cover] : labelCovers_) {
                if (centre.x + placed.size.x * 0.5f > cover.left && centre.x - placed.size.x * 0.5f < cover.right &&
                    centre.y + placed.size.y * 0.5f > cover.top && centre.y - placed.size.y * 0.5f < cover.bottom) {
                    return &cover;
                }
            }
            return nullptr;
        };
        const LabelCover* cover = under(placed.centre);
        if (!cover) {
            return placed;
        }
        // Such a cover drops the name instead of pushing it aside.
        if (cover->leaveOut) {
            return std::nullopt;
        }
        const float clearY = placed.size.y * 0.5f + margin;
        for (const float y : {cover->bottom + clearY, cover->top - clearY}) {
            const engine::Vec2 candidate{placed.centre.x, y};
            // The candidate must already lie on the screen. Sliding it there could push it back
            // under the cover it was meant to leave.
            if (candidate == onScreen(candidate) && !under(candidate) && !hits(candidate)) {
                placed.centre = candidate;
                return placed;
            }
        }
        return std::nullopt;
    };
    if (!hits(box.centre)) {
        return keptOut(box);
    }
    const engine::Vec2 own = box.centre;
    for (const auto& [disc, radius] : discs) {
        const float dx = std::max(std::abs(disc.x - own.x) - box.size.x * 0.5f, 0.0f);
        const float dy = std::max(std::abs(disc.y - own.y) - box.size.y * 0.5f, 0.0f);
        if (dx * dx + dy * dy >= (radius + margin) * (radius + margin)) {
            continue; // only the discs in the label's own way move it
        }
        // Radius, margin and half the box, plus one pixel to be clear of the limit: a radius of
        // 20, a margin of 3 and a height of 16 give 32.
        const float clearY = radius + margin + box.size.y * 0.5f + 1;
        const float clearX = radius + margin + box.size.x * 0.5f + 1;
        for (const engine::Vec2 candidate :
             {engine::Vec2{box.centre.x, disc.y + clearY}, engine::Vec2{box.centre.x, disc.y - clearY},
              engine::Vec2{disc.x + clearX, box.centre.y}, engine::Vec2{disc.x - clearX, box.centre.y}}) {
            // The place is tested after sliding onto the screen, as the slide itself can bring the
            // box back over a disc.
            if (!hits(onScreen(candidate))) {
                box.centre = onScreen(candidate);
                // The first place clear of the discs is final: if a cover then rules it out, no
                // further candidate is tried.
                return keptOut(box);
            }
        }
    }
    return std::nullopt; // crowded: no free place nearby, so it is left out rather than drawn under a base
}

// Fades blinking countries with a single texture copy. The cache shows them in the second colour
// and this layer holds them in the first, so a copy at weight 0.25 gives a quarter of the first
// over three quarters of the second. The layer is rebuilt only when it is dirty, missing or the
// view has changed.
void WorldMap::drawBlinkLayer(engine::Renderer& renderer, const engine::Camera& camera, bool viewChanged) {
    if (blinks_.empty()) {
        // The texture is released once nothing blinks any more.
        blinkLayer_.texture.reset();
        return;
    }
    if (!blinksShareABeat()) {
        drawBlinks(renderer, camera);
        return;
    }
    const engine::Affine world = transform().worldMatrix();
    const PlaneToScreen toScreen(world, camera);
    const PlaneRect visible = visiblePlane(world, camera);
    const int screenW = camera.viewportWidth();
    const int screenH = camera.viewportHeight();
    if (blinkLayer_.dirty || viewChanged || !blinkLayer_.texture) {
        // The layer covers the blinking countries' main regions and what lies among them; far islands (the Azores,
        // the Canaries) would make it several times larger and stay in the second colour.
        std::optional<PlaneRect> mains;
        for (const auto& [index, blink] : blinks_) {
            const auto& regions = data_->countries[static_cast<std::size_t>(index)].regions;
            if (!isHidden(index) && !regions.empty()) {
                mains = mains ? unite(*mains, regions.front().bounds) : regions.front().bounds;
            }
        }
        // The united main regions grow by 5% on each side: a width of 0.2 becomes 0.22. When no
        // blinking country qualifies, the visible area stands in.
        const PlaneRect reach = mains ? PlaneRect{mains->x - mains->width * 0.05f, mains->y - mains->height * 0.05f,
                                                  mains->width * 1.1f, mains->height * 1.1f}
                                      : visible;
        auto inLayer = [&](const Region& region) {
            return overlaps(region.bounds, visible) && overlaps(region.bounds, reach);
        };
        // The screen rectangle those regions (and their outlines) cover.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& [index, blink] : blinks_) {
            if (isHidden(index)) {
                continue;
            }
            for (const Region& region : data_->countries[static_cast<std::size_t>(index)].regions) {
                if (!inLayer(region)) {
                    continue;
                }
                const engine::Vec2 a = toScreen({region.bounds.x, region.bounds.y});
                const engine::Vec2 b =
                    toScreen({region.bounds.x + region.bounds.width, region.bounds.y + region.bounds.height});
                x0 = std::min({x0, a.x, b.x});
                x1 = std::max({x1, a.x, b.x});
                y0 = std::min({y0, a.y, b.y});
                y1 = std::max({y1, a.y, b.y});
            }
        }
        float pad = 3;
        for (const auto& [index, blink] : blinks_) {
            const OutlineState& outline = outlines_[static_cast<std::size_t>(index)];
            if (outline.visible) {
                // Half the outline plus three pixels, as for a partial redraw, so that thick
                // borders are not cut off at the layer's edge.
                pad = std::max(pad, outline.pixelWidth(camera.pixelsPerUnit()) * 0.5f + 3);
            }
        }
        const int left = std::max(0, static_cast<int>(std::floor(x0 - pad)));
        const int top = std::max(0, static_cast<int>(std::floor(y0 - pad)));
        const int right = std::min(screenW, static_cast<int>(std::ceil(x1 + pad)));
        const int bottom = std::min(screenH, static_cast<int>(std::ceil(y1 + pad)));
        blinkLayer_.dirty = false;
        if (right <= left || bottom <= top) {
            // Nothing of the blinking countries is on the screen. The zero size makes later
            // pictures stop before the copy.
            blinkLayer_.w = blinkLayer_.h = 0;
            return;
        }
        // A texture of the right size is used again, so a change of colour or outline alone
        // allocates nothing.
        if (!blinkLayer_.texture || blinkLayer_.texture->width() != right - left ||
            blinkLayer_.texture->height() != bottom - top) {
            blinkLayer_.texture = renderer.createTarget(right - left, bottom - top);
        }
        if (!blinkLayer_.texture) {
            // Without a target for the layer the blinks are painted directly on the screen.
            drawBlinks(renderer, camera);
            return;
        }
        blinkLayer_.x = left;
        blinkLayer_.y = top;
        blinkLayer_.w = right - left;
        blinkLayer_.h = bottom - top;
        renderer.setTarget(blinkLayer_.texture.get());
        renderer.clear(engine::Color{0, 0, 0, 0});
        // Carries screen positions into the layer: with its left edge at 200, a point at 300 goes
        // to 100.
        const engine::Vec2 shift{static_cast<float>(-left), static_cast<float>(-top)};
        std::vector<engine::Vertex> vertices;
        for (const auto& [index, blink] : blinks_) {
            if (isHidden(index)) {
                continue;
            }
            for (const Region& region : data_->countries[static_cast<std::size_t>(index)].regions) {
                if (!inLayer(region)) {
                    continue;
                }
                // The same shading as in the cache, lit for focused countries and dimmed for the
                // others, so that only the colour pulses and not the relief.
                if (isFocused(index)) {
                    appendLitRegion(vertices, region, toScreen, blink.first, shift);
                } else {
                    appendShifted(vertices, region, toScreen, shownColor(index, blink.first), shift);
                }
            }
        }
        renderer.drawTriangles(vertices, nullptr);
        // Their outlines and names stay put while the fill pulses under them.
        vertices.clear();
        for (const auto& [index, blink] : blinks_) {
            const OutlineState& outline = outlines_[static_cast<std::size_t>(index)];
            const bool custom = outline.visible;
            if (isHidden(index) || (!custom && !drawDefaultOutlines)) {
                continue;
            }
            const float width = custom ? std::max(1.0f, outline.pixelWidth(camera.pixelsPerUnit())) : 1.0f;
            for (const Region& region : data_->countries[static_cast<std::size_t>(index)].regions) {
                if (inLayer(region)) {
                    appendRings(vertices, region, toScreen,
                                shownColor(index, custom ? outline.color : defaultOutlineColor), width, shift);
                }
            }
        }
        renderer.drawTriangles(vertices, nullptr);
        const auto discs = obstacleDiscs(camera);
        for (const auto& [index, blink] : blinks_) {
            if (const auto box = placeLabel(index, renderer, camera, toScreen, visible, discs)) {
                drawLabel(renderer, static_cast<std::size_t>(index), *box, shift);
            }
        }
        // Drawing must return to the screen before the layer can be copied onto it.
        renderer.setTarget(nullptr);
    }
    if (blinkLayer_.w <= 0 || blinkLayer_.h <= 0) {
        return;
    }
    // Any blink will do, since they all share one beat.
    const float weight = blinkWeight(blinks_.begin()->second);
    // A weight this small changes a colour byte by about one step at most, so the copy is skipped.
    if (weight <= 0.004f) {
        return;
    }
    renderer.copyTexture(blinkLayer_.texture.get(), {blinkLayer_.x, blinkLayer_.y, blinkLayer_.w, blinkLayer_.h}, false,
                         engine::Color{1, 1, 1, weight});
}

// Paints each blinking country in its present mixed colour, for blinks out of step with each other
// or when no layer can be made. The triangles are built again for every picture, since the colour
// sits in the vertices.
void WorldMap::drawBlinks(engine::Renderer& renderer, const engine::Camera& camera) {
    if (blinks_.empty()) {
        return;
    }
    engine::Affine world = transform().worldMatrix();
    PlaneToScreen toScreen(world, camera);
    PlaneRect visible = visiblePlane(world, camera);
    std::vector<engine::Vertex> vertices;
    for (const auto& [index, blink] : blinks_) {
        if (isHidden(index)) {
            continue;
        }
        engine::Color color = blinkColor(index).value_or(blink.first);
        for (const Region& region : data_->countries[static_cast<std::size_t>(index)].regions) {
            if (overlaps(region.bounds, visible)) {
                appendRegion(vertices, region, toScreen, color, nullptr);
            }
        }
    }
    if (!vertices.empty()) {
        renderer.drawTriangles(vertices, nullptr);
    }
}

} // namespace mapkit
