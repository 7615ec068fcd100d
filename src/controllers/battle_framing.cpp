/*
 * Fits the map view to the area the bases cover. basesBounds joins the bases' boxes in the map's
 * plane coordinates, and frameBases fits that rectangle between the screen insets and starts the
 * flight there. FramedScreen::update reports a changed viewport size, on which the fit depends.
 */
#include "controllers/battle_framing.h"

#include "battle/cell.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <cmath>

namespace game {

// A square viewport counts as landscape.
bool isPortrait(const engine::Camera& camera) {
    return camera.viewportHeight() > camera.viewportWidth();
}

std::optional<mapkit::PlaneRect> basesBounds(const std::vector<engine::Ref<engine::GameObject>>& cells,
                                             const mapkit::WorldMap& map) {
    std::optional<mapkit::PlaneRect> bounds;
    for (const auto& handle : cells) {
        Cell* cell = cellOf(handle);
        if (!cell) {
            continue;
        }
        const engine::SpriteRenderer* disc = cell->planetSprite.get();
        // A base without a disc still counts, as a single point.
        const float radius = disc ? disc->size.x * 0.5f * std::abs(cell->transform().lossyScale().x) : 0.0f;
        const engine::Vec3 at = cell->transform().position();
        const mapkit::PlanePoint low = map.worldToPlane({at.x - radius, at.y - radius, at.z});
        const mapkit::PlanePoint high = map.worldToPlane({at.x + radius, at.y + radius, at.z});
        // The plane's axes may run against the world's, so the corners are put in order: y values
        // of 10 and 4 give a box from 4 with height 6.
        const mapkit::PlaneRect box{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                                    std::abs(high.y - low.y)};
        bounds = bounds ? mapkit::unite(*bounds, box) : box;
    }
    return bounds;
}

bool frameBases(mapkit::WorldMap& map, const std::vector<engine::Ref<engine::GameObject>>& cells, ScreenInsets insets,
                float duration) {
    const std::optional<mapkit::PlaneRect> bounds = basesBounds(cells, map);
    // No bounds means that no handle led to a base.
    if (!bounds || !engine::Scene::exists()) {
        return false;
    }
    const engine::Camera& camera = engine::Scene::current().camera();
    const auto width = static_cast<float>(camera.viewportWidth());
    const auto height = static_cast<float>(camera.viewportHeight());
    map.setScreenInsets(insets.top, insets.bottom);
    // The map takes the insets in pixels, the fit as shares of the height: 120 of 2400 is 0.05.
    const mapkit::MapView::Fit fit =
        mapkit::MapView::fitWithMargin(*bounds, width, height, engine::Screen::pixels(kFramingMarginPoints),
                                       {insets.top / height, insets.bottom / height});
    map.clearViewingWindow();
    return map.flyTo(fit.focus, duration, fit.zoom);
}

bool FramedScreen::update(const engine::Camera& camera) {
    // Compared before the new size is stored; the other way round it would never differ.
    const bool changed = camera.viewportWidth() != width || camera.viewportHeight() != height;
    width = camera.viewportWidth();
    height = camera.viewportHeight();
    return changed;
}

} // namespace game
