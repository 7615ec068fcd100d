/*
 * Turns repeated looks at the field into the totals of a battle recap. observe() compares the
 * bases' owners with those it last noted and collects new transfers; fill() adds up what was
 * collected. It can be called again as units land, since it restarts its transfer totals from
 * zero.
 */
#include "controllers/recap_counter.h"

#include "battle/cell.h"

#include <algorithm>

namespace game {

void RecapCounter::observe(const std::vector<engine::Ref<engine::GameObject>>& bases,
                           const std::vector<std::shared_ptr<FullAction>>& transfers) {
    if (!ownersKnown_ || owners_.size() != bases.size()) {
        // A field built anew (a province battle switched country in place) is learnt, not counted.
        owners_.assign(bases.size(), 0);
        for (std::size_t i = 0; i < bases.size(); ++i) {
            const Cell* cell = cellOf(bases[i]);
            owners_[i] = cell ? cell->playerNumber : 0;
        }
        ownersKnown_ = true;
    } else {
        for (std::size_t i = 0; i < bases.size(); ++i) {
            const Cell* cell = cellOf(bases[i]);
            // A base without a Cell keeps its last noted owner and counts as no capture.
            if (!cell || cell->playerNumber == owners_[i]) {
                continue;
            }
            owners_[i] = cell->playerNumber;
            // Other owner numbers are noted but not counted, which keeps the index inside
            // captured_.
            if (owners_[i] >= 0 && owners_[i] <= 2) {
                ++captured_[owners_[i]];
            }
        }
    }
    // New transfers come last in launch order; walk back to the first one already counted.
    auto firstNew = transfers.end();
    // Relies on ids rising through the list: with nextId_ 5 and ids 3, 4, 5, 6 the walk stops at
    // 5, so 5 and 6 are added and nextId_ becomes 7.
    while (firstNew != transfers.begin() && (*std::prev(firstNew))->id >= nextId_) {
        --firstNew;
    }
    for (auto it = firstNew; it != transfers.end(); ++it) {
        seen_.push_back(*it);
        nextId_ = std::max(nextId_, (*it)->id + 1);
    }
}

void RecapCounter::fill(BattleRecap& recap) const {
    recap.playerCaptured = captured_[1];
    recap.botCaptured = captured_[2];
    recap.playerSent = recap.botSent = recap.playerLanded = recap.botLanded = 0;
    recap.largestTransfer = 0;
    recap.largestBy = 0;
    for (const auto& action : seen_) {
        const bool player = action->fromPlayerNumber == 1;
        (player ? recap.playerSent : recap.botSent) += action->amountSent;
        (player ? recap.playerLanded : recap.botLanded) += action->amountLanded;
        // Strictly greater, so of equal transfers the one launched first is named.
        if (action->amountSent > recap.largestTransfer) {
            recap.largestTransfer = action->amountSent;
            recap.largestBy = player ? 1 : 2;
        }
    }
}

} // namespace game
