#include "controllers/base_pick.h"

#include "battle/cell.h"
#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"

#include <algorithm>
#include <cmath>

namespace game {

Cell* baseAtPointer(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer,
                    float minRadius) {
    Cell* nearest = nullptr;
    float nearestDistance = 0;
    for (const auto& handle : allCells) {
        Cell* cell = cellOf(handle);
        engine::SpriteRenderer* disc = cell ? cell->planetSprite.get() : nullptr;
        if (!disc || !cell->entityDecorator) {
            continue;
        }
        const float radius = std::max(disc->size.x * 0.5f * std::abs(disc->transform().lossyScale().x), minRadius);
        const engine::Vec3 at = cell->picturePosition();
        const float d = engine::distance(at, engine::Vec3{pointer.x, pointer.y, at.z});
        if (d <= radius && (!nearest || d < nearestDistance)) {
            nearest = cell;
            nearestDistance = d;
        }
    }
    return nearest;
}

float fingertipRadius(const engine::Camera& camera) {
    return engine::Screen::pixels(engine::Screen::kMinTouchTargetPoints * 0.5f) / camera.pixelsPerUnit();
}

} // namespace game
