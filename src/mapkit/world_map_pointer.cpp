/*
 * Runs the map's step for each frame and turns pointer input into hover, press and release
 * callbacks. Animations advance first and the camera is placed next, because screen points are
 * converted through that camera. Hover is brought up to date before a press or release is
 * reported, so enter and exit callbacks for that point come first.
 */
#include "engine/input.h"
#include "engine/scene.h"
#include "mapkit/world_map.h"

namespace mapkit {

void WorldMap::earlyUpdate() {
    stepAnimations();
    applyCamera();
    const engine::Camera& camera = engine::Scene::current().camera();
    // Until an event arrives the position is unknown, so it is polled once; after that it comes
    // from the events.
    if (!pointerSeen_) {
        pointerScreen_ = engine::Input::pointerPosition();
        pointerSeen_ = true;
    }
    pointer_ = worldToPlane(camera.screenToWorld(pointerScreen_));
    // The view may have moved under a still pointer (a flight): hover follows what is under it now.
    updateHover();
    for (const engine::PointerEvent& event : engine::Input::events()) {
        // Each button from 0 to 31 has one bit, button 2 being 4; the range test keeps the shift
        // defined. Only a release whose press began on the map gets past a control.
        bool releaseOfMapPress = event.type == engine::PointerEvent::Type::Up && event.button >= 0 &&
                                 event.button < 32 && (pressedButtons_ & (1u << event.button));
        if (event.overUi && !releaseOfMapPress) {
            continue;
        }
        pointerScreen_ = event.position;
        pointer_ = worldToPlane(camera.screenToWorld(pointerScreen_));
        updateHover();
        unsigned bit = event.button >= 0 && event.button < 32 ? (1u << event.button) : 0;
        if (event.type == engine::PointerEvent::Type::Down) {
            pressedButtons_ |= bit;
            onPointerDown(pointer_.x, pointer_.y, event.button);
        } else if (event.type == engine::PointerEvent::Type::Up) {
            // A release is delivered even off the map or over a control, so that a drag begun on the map ends.
            pressedButtons_ &= ~bit;
            onPointerUp(pointer_.x, pointer_.y, event.button);
        }
    }
}

void WorldMap::updateHover() {
    MapHit country = countryHitAt(pointer_);
    if (pointerOverride) {
        // An override counts only when it names a different country, and then region 0 stands in,
        // as it gives no region. If it agrees with the geometry, the region actually hit is kept.
        if (int index = pointerOverride(pointer_); index >= 0 && index != country.index) {
            country = MapHit{index, 0};
        }
    }
    // Only the country is compared, so crossing between two of its regions raises nothing, and the
    // exit later reports the region entered first.
    if (country.index != hoveredCountry_.index) {
        MapHit left = hoveredCountry_;
        hoveredCountry_ = country;
        if (left) {
            onCountryExit(left.index, left.region);
        }
        if (country) {
            onCountryEnter(country.index, country.region);
        }
    }
    MapHit province = provinceHitAt(pointer_);
    if (provinceOverride) {
        if (int index = provinceOverride(pointer_); index >= 0 && index != province.index) {
            province = MapHit{index, 0};
        }
    }
    if (province.index != hoveredProvince_) {
        hoveredProvince_ = province.index;
        if (province) {
            onProvinceEnter(province.index, province.region);
        }
    }
}

} // namespace mapkit
