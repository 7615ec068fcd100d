#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"

#include <cstdint>
#include <vector>

namespace game {

class Cell;

/// One bot turn over a battle's bases, the same in both battles: the bot's bases in a random order (one key per
/// base, stable sort), at most `maxHits` of them, each launching at a random base of `allCells` that is not the
/// bot's. Draws come from the engine's seeded stream: the keys first, then one target per launch. The caller
/// checks first that the battle is still undecided.
void makeBotTurn(const std::vector<engine::Ref<engine::GameObject>>& allCells, int32_t maxHits);

} // namespace game
