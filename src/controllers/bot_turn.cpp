/*
 * Splits the live bases into the bot's and the rest, shuffles the bot's by random keys, then walks
 * that order launching until the cap is reached.
 */
#include "controllers/bot_turn.h"

#include "battle/cell.h"
#include "engine/random.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace game {

void makeBotTurn(const std::vector<engine::Ref<engine::GameObject>>& allCells, int32_t maxHits) {
    std::vector<std::size_t> targets;
    std::vector<Cell*> botBases;
    for (std::size_t i = 0; i < allCells.size(); ++i) {
        Cell* cell = cellOf(allCells[i]);
        if (!cell) {
            continue;
        }
        if (cell->isBot) {
            botBases.push_back(cell);
        } else {
            // Neutral and player bases alike, kept as indices; the list stays fixed for the turn,
            // so two launches may pick the same target.
            targets.push_back(i);
        }
    }
    // One key per base in list order, then a stable sort: equal keys keep their order.
    std::vector<std::pair<int, Cell*>> shuffled;
    shuffled.reserve(botBases.size());
    for (Cell* base : botBases) {
        // Every bot base draws a key, even beyond the cap: five bases with `maxHits` 2 take five
        // key draws, then up to two target draws.
        shuffled.emplace_back(engine::Random::range(0, INT_MAX), base);
    }
    std::stable_sort(shuffled.begin(), shuffled.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int32_t launches = 0;
    for (const auto& [key, base] : shuffled) {
        if (launches >= maxHits) {
            return;
        }
        // A base skipped here uses up neither a target draw nor a launch.
        if (!base->isBot || targets.empty()) {
            continue;
        }
        const std::size_t pick =
            targets[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(targets.size())))];
        if (engine::GameObject* target = allCells[pick].get()) {
            base->hitOtherCell(*target, true);
        }
        ++launches;
    }
}

} // namespace game
