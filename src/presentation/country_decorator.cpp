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

} // namespace game
