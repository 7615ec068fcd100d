/*
 * Keeps the view of the map and turns it into the engine camera and the size of markers. Setting a
 * window, a zoom or a flight writes view_ or flight_; applyCamera then derives frame_ from view_,
 * places the camera and rescales the auto-scaled markers. During a flight stepAnimations blends
 * focus and zoom in view_, and the picture follows only once applyCamera has run after it. Setting
 * a new window or zoom ends a flight under way, so the latest request wins. Plane and world points
 * are converted through the map's own transform.
 */
#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

// Eases a fraction so that motion starts and stops gently: the slope is zero at both ends. For t =
// 0.25 it gives 0.0625 * 2.5, about 0.156. The clamp makes a late frame with t = 1.3 land on 1
// instead of overshooting.
float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// The extent a camera frames for a whole country: every region's bounds united, except for a country that lies
/// across ±180° longitude (Russia's far east, the USA's western Aleutians, Fiji, New Zealand's Chatham Islands),
/// where that union would be about the whole world: such a country is framed on the regions on its main region's
/// side of the meridian. A country lies across it when its regions, with the western ones moved one plane width
/// east, span less than they do where they are.
PlaneRect framingBounds(const Country& country) {
    // The country must have at least one region; both callers test for that first.
    const Region& main = country.regions.front();
    PlaneRect all = main.bounds;
    PlaneRect wrapped = main.bounds;
    // A centre west of 0 moves one plane width, which is 1, to the east: a region at -0.48 becomes
    // 0.52 and lies beside one at 0.49.
    wrapped.x += rectCentre(main.bounds).x < 0 ? 1.0f : 0.0f;
    for (const Region& r : country.regions) {
        all = unite(all, r.bounds);
        PlaneRect moved = r.bounds;
        moved.x += rectCentre(r.bounds).x < 0 ? 1.0f : 0.0f;
        wrapped = unite(wrapped, moved);
    }
    // With one region over 0.45 to 0.5 and another over -0.5 to -0.48 the plain union is 1 wide
    // and the moved one 0.07, so the country lies across the meridian. A country wholly on one
    // side gains nothing by moving and keeps its plain union.
    if (wrapped.width >= all.width) {
        return all;
    }
    const bool mainEast = rectCentre(main.bounds).x >= 0;
    PlaneRect side = main.bounds;
    for (const Region& r : country.regions) {
        if ((rectCentre(r.bounds).x >= 0) == mainEast) {
            side = unite(side, r.bounds);
        }
    }
    return side;
}

} // namespace

void WorldMap::setViewingWindow(PlaneRect window) {
    if (!isValidRect(window)) {
        engine::log::warn("WorldMap: viewing window without area refused");
        return;
    }
    // Setting the same window again changes nothing: it neither recentres the view nor stops a
    // flight, so a caller may repeat it every frame.
    const auto& w = view_.window;
    if (w && w->x == window.x && w->y == window.y && w->width == window.width && w->height == window.height) {
        return;
    }
    view_.window = window;
    view_.focus = rectCentre(window);
    flight_.reset();
    applyCamera();
}

PlaneRect WorldMap::viewingWindow() const {
    return view_.window.value_or(PlaneRect{-0.5f, -0.5f, 1, 1});
}

void WorldMap::setZoomLevel(float zoom) {
    // A refused value leaves both the zoom and a running flight as they are. Positive values are
    // accepted but clamped: 3 becomes 1, and one below kMinZoom becomes kMinZoom.
    if (!std::isfinite(zoom) || zoom <= 0) {
        engine::log::warn("WorldMap: zoom level must be a positive fraction; kept " + std::to_string(view_.zoom));
        return;
    }
    view_.zoom = std::clamp(zoom, MapView::kMinZoom, 1.0f);
    flight_.reset();
    applyCamera();
}

float WorldMap::getZoomExtents(int countryIndex, bool mainRegionOnly) const {
    const Country* country = getCountry(countryIndex);
    if (!country || country->regions.empty()) {
        // Without a country or regions there is nothing to fit, so the answer is 1, the largest
        // zoom the setters accept.
        return 1;
    }
    const PlaneRect bounds = mainRegionOnly ? country->regions.front().bounds : framingBounds(*country);
    float aspect = engine::Scene::exists() ? engine::Scene::current().camera().aspect() : 16.0f / 9.0f;
    return MapView::zoomToFit(bounds, aspect);
}

bool WorldMap::flyToCountry(int countryIndex, float duration, float zoom) {
    const Country* country = getCountry(countryIndex);
    if (!country || !std::isfinite(zoom) || zoom <= 0) {
        return false;
    }
    PlanePoint target = country->centre;
    if (!country->regions.empty()) {
        target = rectCentre(framingBounds(*country));
    }
    zoom = std::clamp(zoom, MapView::kMinZoom, 1.0f);
    // Written as a negation so that NaN takes this branch too: a duration that is NaN, zero,
    // negative or infinite jumps straight to the target.
    if (!(duration > 0) || !std::isfinite(duration)) {
        view_.focus = target;
        view_.zoom = zoom;
        flight_.reset();
    } else {
        // A new flight replaces the running one and takes over at the centre and zoom reached so
        // far, so the picture does not jump back.
        flight_ = Flight{frame_.center, target, view_.zoom, zoom, engine::Time::timePrecise(), duration};
        view_.focus = frame_.center; // start from what is on screen
    }
    applyCamera();
    return true;
}

void WorldMap::setScreenInsets(float topPixels, float bottomPixels) {
    insetTopPixels_ = std::isfinite(topPixels) ? std::max(topPixels, 0.0f) : 0.0f;
    insetBottomPixels_ = std::isfinite(bottomPixels) ? std::max(bottomPixels, 0.0f) : 0.0f;
    applyCamera();
}

void WorldMap::applyCamera() {
    if (!engine::Scene::exists()) {
        return;
    }
    engine::Camera& camera = engine::Scene::current().camera();
    const auto height = static_cast<float>(camera.viewportHeight());
    // Insets go in as fractions of the viewport's height: 108 pixels of 1080 are 0.1.
    frame_ = view_.frame(camera.aspect(), {insetTopPixels_ / height, insetBottomPixels_ / height});
    engine::Vec3 centre = planeToWorld(frame_.center);
    camera.center = {centre.x, centre.y};
    // The frame's height is in plane units, and the map's y scale over kHeight carries it into
    // camera units. A mirrored map has a negative scale, hence the absolute value; a zero scale
    // falls through to the unscaled height below.
    camera.viewHeight = frame_.viewHeight * std::abs(transform().lossyScale().y) / kHeight;
    if (!(camera.viewHeight > 0)) {
        camera.viewHeight = frame_.viewHeight;
    }
    for (Marker& marker : markers_) {
        engine::GameObject* object = marker.object.get();
        if (!object) {
            continue;
        }
        // The size follows the view's height, so a marker keeps its share of the screen: at half
        // the height it is half as large in the world. At the fitted height it is scale * kWidth.
        float worldSize = marker.scale * kWidth * frame_.viewHeight / MapView::fittedHeight(camera.aspect());
        engine::Vec3 parentScale = transform().lossyScale();
        // Dividing by the map's scale cancels what the marker inherits from its parent. A scale of
        // zero is taken as 1 to avoid the division by zero.
        object->transform().localScale = {worldSize / (parentScale.x != 0 ? parentScale.x : 1),
                                          worldSize / (parentScale.y != 0 ? parentScale.y : 1), 1};
    }
}

void WorldMap::stepAnimations() {
    double now = engine::Time::timePrecise();
    if (flight_) {
        float t = flight_->duration > 0 ? static_cast<float>((now - flight_->start) / flight_->duration) : 1.0f;
        float s = smoothstep(t);
        view_.focus = {flight_->fromFocus.x + (flight_->toFocus.x - flight_->fromFocus.x) * s,
                       flight_->fromFocus.y + (flight_->toFocus.y - flight_->fromFocus.y) * s};
        view_.zoom = flight_->fromZoom + (flight_->toZoom - flight_->fromZoom) * s;
        // The flight is dropped only after its last step has been written, so the view ends on the
        // target.
        if (t >= 1) {
            flight_.reset();
        }
    }
    std::erase_if(blinks_, [&](const auto& entry) {
        if (now - entry.second.start < entry.second.duration) {
            return false;
        }
        markDirty(data_->countries[static_cast<std::size_t>(entry.first)].regions); // its own surface again
        return true;
    });
    stepReveals();
}

// --- Conversions -----------------------------------------------------------------------------------------------------

engine::Vec3 WorldMap::planeToWorld(PlanePoint p) const {
    return transform().transformPoint({p.x, p.y, 0});
}

PlanePoint WorldMap::worldToPlane(engine::Vec3 world) const {
    engine::Vec3 local = transform().inverseTransformPoint(world);
    return {local.x, local.y};
}

// --- Markers -------------------------------------------------------------------------------------------------------

engine::GameObject& WorldMap::addMarker2DSprite(engine::GameObject& marker, engine::Vec3 position, float scale,
                                                bool events, bool autoScale) {
    marker.transform().setParent(&transform(), false);
    marker.transform().localPosition = position;
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 0.01f;
    }
    float worldSize = scale * kWidth;
    engine::Vec3 parentScale = transform().lossyScale();
    marker.transform().localScale = {worldSize / (parentScale.x != 0 ? parentScale.x : 1),
                                     worldSize / (parentScale.y != 0 ? parentScale.y : 1), 1};
    if (events && !marker.getComponent<engine::Collider>()) {
        marker.addComponent<engine::Collider>();
    }
    // Only auto-scaled markers are listed for applyCamera, which runs at once so that the first
    // picture has the right size. The others keep the world size set above at every zoom.
    if (autoScale) {
        markers_.push_back({engine::Ref<engine::GameObject>(marker), scale});
        applyCamera();
    }
    return marker;
}

engine::GameObject& WorldMap::addMarker2DSprite(const engine::Sprite& sprite, engine::Vec3 position, float scale,
                                                bool events, bool autoScale) {
    engine::GameObject& object = engine::Scene::current().create("Marker");
    auto& renderer = object.addComponent<engine::SpriteRenderer>(engine::layer::kWorld);
    renderer.sprite = sprite;
    return addMarker2DSprite(object, position, scale, events, autoScale);
}

} // namespace mapkit
