#pragma once

#include "battle/full_action.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

/// Tags naming the two kinds of battle; each has its own registry.
struct WorldBattle {};
struct ProvinceBattle {};

/// The class-wide list of every transfer launched in one kind of battle, numbered continuously for the whole
/// process. Main thread only; a battle's controller steps it every frame and prunes it every 2 s.
template <class Battle> class ActionRegistry {
public:
    static inline std::vector<std::shared_ptr<FullAction>> actionList; // launch order; finished ones until pruned
    static inline int64_t lastActionId = 1;                            // the id the next transfer receives

    /// Numbers a newly launched transfer and appends it to `actionList`.
    static void addAction(std::shared_ptr<FullAction> action) {
        if (!action) {
            return;
        }
        action->id = lastActionId;
        ++lastActionId;
        actionList.push_back(std::move(action));
    }

    /// Steps every listed transfer once, in list order (finished ones too; a step on them does nothing).
    static void calculateState() {
        // By index: a step never registers a transfer, but a copy of the handle keeps the action alive meanwhile.
        for (std::size_t i = 0; i < actionList.size(); ++i) {
            std::shared_ptr<FullAction> action = actionList[i];
            action->executeSingleStep();
        }
    }

    /// Drops finished transfers; the others keep their order.
    static void cleanActions() {
        std::vector<std::shared_ptr<FullAction>> kept;
        kept.reserve(actionList.size());
        for (auto& action : actionList) {
            if (!action->isFinished()) {
                kept.push_back(std::move(action));
            }
        }
        actionList = std::move(kept);
    }

protected:
    ActionRegistry() = default;
};

} // namespace game
