#include "controllers/base_pick.h"

#include "battle/cell.h"
#include "controllers/bot_turn.h"
#include "engine/sprite_renderer.h"

#include <cmath>

namespace game {

Cell* baseWhoseDiscHolds(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer) {
    Cell* nearest = nullptr;
    float nearestDistance = 0;
    for (const auto& handle : allCells) {
        Cell* cell = cellOf(handle);
        engine::SpriteRenderer* disc = cell ? cell->planetSprite.get() : nullptr;
        if (!disc || !cell->entityDecorator) {
            continue;
        }
        const float radius = disc->size.x * 0.5f * std::abs(cell->transform().lossyScale().x);
        const engine::Vec3 at = cell->transform().position();
        const float d = engine::distance(at, engine::Vec3{pointer.x, pointer.y, at.z});
        if (d <= radius && (!nearest || d < nearestDistance)) {
            nearest = cell;
            nearestDistance = d;
        }
    }
    return nearest;
}

} // namespace game
