#pragma once

#include "engine/ref.h"

#include <cstdint>
#include <memory>

namespace game {

class Cell;
class CellSetup;

/// One transfer of units from a source base to a target base. Drains the source in batches (10 units per second,
/// at least 3 per batch unless fewer are left); each unit flies as one Bullet. Shared by both bases' lists, the
/// battle's registry and the projectiles in flight; refers to the bases only through handles, so a transfer whose
/// bases are gone simply stops.
class FullAction : public std::enable_shared_from_this<FullAction> {
public:
    engine::Ref<Cell> fromCell;
    engine::Ref<Cell> toCell;
    int32_t fromPlayerNumber = 0; // owner of the source at launch; every unit lands with this owner
    std::shared_ptr<CellSetup> fromCellSetup;
    float travelDuration = 0; // seconds of flight of every projectile
    int64_t id = 0;           // given by the registry
    int32_t amountInTravel = 0;
    int32_t amountLeft = 0;      // units still to take from the source; never negative after an operation
    float lastTick = 0;          // game time of the last batch (at first: creation)
    bool hittingStarted = false; // a unit has landed or been shot down
    int32_t amountSent = 0;      // units that have left the source so far
    int32_t amountLanded = 0;    // of those, units that reached the target (the rest were shot down or are flying)

    /// Takes the source's whole current count as `amountLeft`; `lastTick` is the current game time.
    explicit FullAction(Cell& fromCell);

    /// Once per frame (from the registry): sends the next batch when it is due.
    void executeSingleStep();
    /// Takes up to `amountToAdd` units from the source (only while it still belongs to the sender) and launches them.
    void appendToTravelAmount(int32_t amountToAdd);
    /// A projectile of this transfer landed or was shot down.
    void reduceAmountInTravel(int32_t amountToReduce);
    bool isFinished() const { return amountLeft <= 0 && amountInTravel <= 0; }
};

} // namespace game
