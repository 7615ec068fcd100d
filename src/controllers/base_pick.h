#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <vector>

namespace game {

class Cell;

/// The base among `allCells` whose disc holds `pointer` (world units; only x and y count), the nearest when discs
/// overlap; nullptr when none does. Bases without a disc or without a map entity are skipped. Both battles let a
/// base's disc win the pointer over the map entities under it.
Cell* baseWhoseDiscHolds(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer);

} // namespace game
