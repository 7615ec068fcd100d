/*
 * Decides which base a pointer means and whether a press was a tap or a drag. baseAtPointer
 * compares in world units, and fingertipRadius converts the touch size into them, while PressTrack
 * works in screen pixels. A press goes through down, any number of follow calls and then up, which
 * clears it.
 */
#include "controllers/base_pick.h"

#include "battle/cell.h"
#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"

#include <algorithm>
#include <cmath>

namespace game {

Cell* baseAtPointer(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer, float minRadius,
                    const Cell* shifted, engine::Vec3 shift) {
    Cell* nearest = nullptr;
    float nearestDistance = 0;
    for (const auto& handle : allCells) {
        Cell* cell = cellOf(handle);
        engine::SpriteRenderer* disc = cell ? cell->planetSprite.get() : nullptr;
        if (!disc || !cell->entityDecorator) {
            continue;
        }
        const float radius = std::max(disc->size.x * 0.5f * std::abs(disc->transform().lossyScale().x), minRadius);
        const engine::Vec3 at = cell->picturePosition() - (cell == shifted ? shift : engine::Vec3{});
        // The pointer borrows the base's z, so depth adds nothing to the distance.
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

void PressTrack::down(engine::Vec2 screen) {
    at_ = screen;
    held_ = true;
    moved_ = false;
}

bool PressTrack::follow(engine::Vec2 screen) {
    // Once a press has become a drag, later calls return false, so the change is reported once.
    if (!held_ || moved_) {
        return false;
    }
    moved_ = (screen - at_).length() > engine::Screen::pixels(kTapSlopPoints);
    return moved_;
}

bool PressTrack::up(engine::Vec2 screen) {
    // Checks the release point too, as it may lie beyond the last position followed.
    follow(screen);
    const bool tap = held_ && !moved_;
    held_ = false;
    moved_ = false;
    return tap;
}

} // namespace game
