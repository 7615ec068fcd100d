/*
 * Reports the group's pixel rectangle for the camera's viewport to the map on each render, using
 * the object's address as key so that separate groups have separate covers; it draws nothing
 * itself.
 */
#include "screens/label_cover.h"

#include "engine/camera.h"
#include "mapkit/world_map.h"

#include <cstdint>

namespace game {

void LabelCoverGroup::render(engine::Renderer& /*renderer*/, const engine::Camera& camera) {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        return;
    }
    const engine::UiRect::Pixels box = screenRect(camera.viewportWidth(), camera.viewportHeight());
    worldMap->setLabelCover(reinterpret_cast<std::uintptr_t>(this),
                            mapkit::LabelCover{box.left, box.top, box.right, box.bottom, true});
}

} // namespace game
