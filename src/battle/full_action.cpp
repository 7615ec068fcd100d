/*
 * Moves units from a source base into flight in timed batches. executeSingleStep works out from
 * the elapsed game time how many units are due, and appendToTravelAmount takes them from the
 * source and has it launch them. reduceAmountInTravel counts them out of flight again, and the
 * transfer is finished once nothing is left to send or in flight.
 */
#include "battle/full_action.h"

#include "battle/cell.h"
#include "engine/game_object.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kUnitsPerSecond = 10.0f;
constexpr int32_t kMinBatch = 3;

/// Nearest integer with halves going to the even neighbour (2.5 → 2, 3.5 → 4), whatever the FPU rounding mode.
int32_t roundHalfToEven(float value) {
    // NaN fails the comparison and gives 0, like negative infinity.
    if (!std::isfinite(value)) {
        return value > 0 ? INT32_MAX : 0;
    }
    double v = std::clamp(static_cast<double>(value), -2.0e9, 2.0e9);
    double whole = std::floor(v);
    double rest = v - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return static_cast<int32_t>(whole);
}

} // namespace

FullAction::FullAction(Cell& from) : fromCell(from), amountLeft(from.amount), lastTick(engine::Time::time()) {}

void FullAction::executeSingleStep() {
    if (isFinished()) {
        return;
    }
    const float now = engine::Time::time();
    const int32_t due = roundHalfToEven((now - lastTick) * kUnitsPerSecond);
    if (amountLeft < 1) {
        return;
    }
    // lastTick moves only when a batch goes out, so shorter waits add up: 0.2 seconds make 2 due,
    // which waits unless at most 2 are left.
    if (due >= kMinBatch || due >= amountLeft) {
        appendToTravelAmount(due);
        lastTick = now;
    }
}

void FullAction::appendToTravelAmount(int32_t amountToAdd) {
    if (amountLeft < 0) {
        amountLeft = 0;
        return;
    }
    Cell* from = fromCell.get();
    Cell* to = toCell.get();
    if (!from || !to) {
        // A base of this transfer left with its scene: nothing can leave any more.
        amountLeft = 0;
        return;
    }
    const int32_t available = from->getAmountBasedOnPlayer(fromPlayerNumber);
    if (available <= 0) {
        amountLeft = 0;
    }
    const int32_t taken = std::max(0, std::min({available, amountLeft, amountToAdd}));
    from->amount -= taken;
    amountInTravel += taken;
    amountSent += taken;
    amountLeft -= taken;
    // shared_from_this needs the transfer to be owned by a shared_ptr already.
    from->showHit2(*to, taken, travelDuration, fromPlayerNumber, fromCellSetup, shared_from_this());
    if (amountLeft < 0) {
        amountLeft = 0;
    }
}

void FullAction::reduceAmountInTravel(int32_t amountToReduce) {
    hittingStarted = true;
    amountInTravel -= amountToReduce;
}

} // namespace game
