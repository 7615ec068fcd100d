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

void ProvinceDecorator::toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap || !physicalLocationDecorator.province) {
        return;
    }
    int index = worldMap->getProvinceIndex(physicalLocationDecorator.province);
    worldMap->setProvinceSurface(index, true, color, loadFlagTexture(country), false);
}

} // namespace game
