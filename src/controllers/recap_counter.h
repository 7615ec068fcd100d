#pragma once

#include "battle/full_action.h"
#include "engine/ref.h"
#include "state/battle_recap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Counts what a battle's recap tells, by looking at the field once per tick: which bases changed hands, and
/// every transfer launched since the counter began (each one is kept once seen, so pruning loses none).
class RecapCounter {
public:
    /// Counts the transfers numbered from `firstTransferId` on (the registry's next id when the battle begins).
    explicit RecapCounter(int64_t firstTransferId = 1) : nextId_(firstTransferId) {}

    /// Notes the owners of `bases` and the transfers of `transfers` (launch order) not seen before. The first call
    /// only learns the owners; a base whose owner differs on a later call counts as taken by its new owner.
    void observe(const std::vector<engine::Ref<engine::GameObject>>& bases,
                 const std::vector<std::shared_ptr<FullAction>>& transfers);
    /// Writes the counts so far into `recap`: bases taken, units sent and landed, the largest transfer.
    void fill(BattleRecap& recap) const;

private:
    int64_t nextId_;
    std::vector<std::shared_ptr<FullAction>> seen_;
    std::vector<int32_t> owners_; // by position among the bases
    bool ownersKnown_ = false;
    int32_t captured_[3] = {0, 0, 0}; // by new owner
};

} // namespace game
