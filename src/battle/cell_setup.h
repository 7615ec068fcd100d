#pragma once

#include "battle/single_entity_decorator.h"

#include <cstdint>
#include <memory>

namespace game {

/// Growth parameters of a base and the decorator of its owner. Shared: a conquered base takes the conqueror's
/// record itself, so every base one side took from one origin refers to the same setup. Not changed once filled.
class CellSetup {
public:
    int32_t initialAmount = 0;   // starting count named by the setup; controllers set a base's real start themselves
    int32_t productionSpeed = 0; // units added per production tick
    int32_t maxAmount = 0;       // production stops at or above this count
    std::shared_ptr<SingleEntityDecorator> entityDecorator; // the owner's decorator; may be empty (placeholder)

    /// The placeholder every new base carries: all zero, no decorator.
    CellSetup() = default;
    CellSetup(int32_t initialAmount, int32_t productionSpeed, int32_t maxAmount);
};

// Defined apart so that the parameters keep the fields' names where callers read them without shadowing the fields.
inline CellSetup::CellSetup(int32_t initial, int32_t speed, int32_t maximum)
    : initialAmount(initial), productionSpeed(speed), maxAmount(maximum) {}

} // namespace game
