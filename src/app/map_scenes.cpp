/*
 * Registers two scene builders that each create a world map and set the same zoom.
 */
#include "app/map_scenes.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "mapkit/world_map.h"
#include "presentation/demo_country_merge.h"

namespace app {

void registerMapScenes() {
    engine::SceneManager::registerScene("WorldMap", [] {
        mapkit::WorldMap& map = mapkit::WorldMap::create();
        map.setZoomLevel(1);
    });
    engine::SceneManager::registerScene("Showcase", [] {
        mapkit::WorldMap& map = mapkit::WorldMap::create();
        map.setZoomLevel(1);
        engine::GameObject& showcase = engine::Scene::current().create("Showcase");
        // The component paints through this pointer, so it is given the map of its own scene as
        // soon as it is added.
        showcase.addComponent<game::DemoCountryMerge>().map = &map;
    });
}

} // namespace app
