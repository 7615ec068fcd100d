/*
 * Passes flag painting, reveals and label obstacles on to the world map. The map is fetched from
 * its handle on each call and checked, so a call after the map is gone does nothing.
 */
#include "presentation/country_decorator.h"

#include "engine/game_object.h"
#include "mapkit/world_map.h"
#include "presentation/flag_texture.h"

namespace game {

CountryDecorator::CountryDecorator(mapkit::WorldMap* worldMap, const mapkit::Country* flagCountry) {
    map = worldMap;
    country = flagCountry;
}

void CountryDecorator::toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap || !physicalLocationDecorator.country) {
        return;
    }
    int index = worldMap->getCountryIndex(physicalLocationDecorator.country);
    worldMap->setCountrySurface(index, true, color, loadFlagTexture(country), true);
}

void CountryDecorator::wipeNextPaintFrom(engine::Vec3 worldFrom, float seconds) const {
    mapkit::WorldMap* worldMap = map.get();
    if (worldMap && country) {
        // The reveal is set for this decorator's own country, whereas toggleSurface paints the
        // country of its argument; the two meet only when both are the same country.
        worldMap->revealCountrySurface(worldMap->getCountryIndex(country), worldMap->worldToPlane(worldFrom), seconds);
    }
}

void CountryDecorator::keepLabelsClear(engine::Vec3 worldCentre, float worldRadius, float minPixels,
                                       float maxGrowth) const {
    if (mapkit::WorldMap* worldMap = map.get()) {
        const float planeRadius = worldRadius;
        // The object's address is the obstacle's key, so decorators alive together use distinct
        // keys.
        worldMap->setLabelObstacle(reinterpret_cast<std::uintptr_t>(this),
                                   {worldMap->worldToPlane(worldCentre), planeRadius, minPixels, maxGrowth});
    }
}

} // namespace game
