/*
 * Checks the map, the country and the sprite before copying anything, so a failed start leaves no
 * stray object in the scene.
 */
#include "presentation/add_sprite.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "mapkit/world_map.h"

namespace game {

void AddSprite::awake() {
    mapkit::WorldMap* map = mapkit::WorldMap::current();
    const mapkit::Country* france = map ? map->getCountry("France") : nullptr;
    // A null map leaves france null too, so this test also guards the use of map below.
    if (!france || !sprite) {
        engine::log::warn("AddSprite: no map, no country \"France\" or no sprite; no marker added");
        return;
    }
    engine::GameObject& copy = engine::Scene::current().instantiate(sprite);
    map->addMarker2DSprite(copy, {france->centre.x, france->centre.y, 0}, 0.01f, false, false);
}

} // namespace game
