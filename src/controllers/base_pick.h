#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <vector>

namespace engine {
class Camera;
}

namespace game {

class Cell;

/// The base among `allCells` that a press at `pointer` (world units; only x and y count) is meant for: the one
/// whose disc where it is drawn, or the fingertip circle of `minRadius` around its centre where that is larger,
/// holds the pointer; the nearest centre when several do; nullptr when none does. Bases without a disc or without
/// a map entity are skipped. Both battles let such a base win the pointer over the map entities under it.
Cell* baseAtPointer(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer,
                    float minRadius);

/// Half the smallest touch target, in world units under `camera`: a base this close to a finger is under it.
float fingertipRadius(const engine::Camera& camera);

} // namespace game
