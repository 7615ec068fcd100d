/*
 * Paints a country's flag over a province on the map, and passes reveal and label-clearing
 * requests on to that map. Each method fetches the map through its reference first and does
 * nothing once the map is gone.
 */
#include "presentation/province_decorator.h"

#include "engine/game_object.h"
#include "mapkit/world_map.h"
#include "presentation/flag_texture.h"

namespace game {

ProvinceDecorator::ProvinceDecorator(mapkit::WorldMap* worldMap, const mapkit::Province* location,
                                     const mapkit::Country* flagCountry) {
    map = worldMap;
    province = location;
    country = flagCountry;
}

// The province comes from the argument, but the map and the flag come from this decorator, so an
// owner can paint a location other than its own province.
void ProvinceDecorator::toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap || !physicalLocationDecorator.province) {
        return;
    }
    int index = worldMap->getProvinceIndex(physicalLocationDecorator.province);
    worldMap->setProvinceSurface(index, true, color, loadFlagTexture(country), false);
}

void ProvinceDecorator::wipeNextPaintFrom(engine::Vec3 worldFrom, float seconds) const {
    mapkit::WorldMap* worldMap = map.get();
    if (worldMap && province) {
        worldMap->revealProvinceSurface(worldMap->getProvinceIndex(province), worldMap->worldToPlane(worldFrom),
                                        seconds);
    }
}

void ProvinceDecorator::keepLabelsClear(engine::Vec3 worldCentre, float worldRadius, float minPixels,
                                        float maxGrowth) const {
    if (mapkit::WorldMap* worldMap = map.get()) {
        const float planeRadius = worldRadius;
        // The object's address serves as the key, so a decorator names the same obstacle on every
        // call and two live decorators never share one.
        worldMap->setLabelObstacle(reinterpret_cast<std::uintptr_t>(this),
                                   {worldMap->worldToPlane(worldCentre), planeRadius, minPixels, maxGrowth});
    }
}

} // namespace game
