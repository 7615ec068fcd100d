#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <cstdint>
#include <memory>

namespace game {

class Cell;
class CellSetup;
class FullAction;

/// One projectile carrying one unit: flies on a straight lane at constant speed toward its target's position plus
/// its lane offset, lands within reach (`scale` × 0.2) or once its flight time is over, and dies together with a
/// hostile projectile it touches.
class Bullet : public engine::Component {
public:
    float scale = 1; // the source base's scale; sets the landing reach

    /// Called once by the launcher right after placing the projectile; starts the flight from the current position.
    void moveToTarget(Cell& targetCell, float duration, engine::Vec3 posShift, int32_t playerNumber,
                      std::shared_ptr<CellSetup> cellSetup, std::shared_ptr<FullAction> action);

    void update() override;
    void onTriggerEnter(engine::GameObject& other) override;

    int32_t getPlayerNumber() const { return playerNumber; }
    /// Units landed by every projectile of the process (headless runs report it per battle).
    static std::uint64_t unitsLanded() { return landed_; }
    engine::Vec3 getPosShift() const { return posShift; }

private:
    friend class Cell; // the launcher names itself
    void land(Cell& targetCell);

    engine::Ref<Cell> target;
    engine::Vec3 posShift; // lane offset; z is 0
    engine::Vec3 source;   // world position at launch
    float travelDuration = 0;
    float startTime = 0;
    int32_t playerNumber = 0;
    std::shared_ptr<CellSetup> cellSetup;
    std::shared_ptr<FullAction> action;
    bool flying = false;        // between moveToTarget and landing or being shot down
    engine::Ref<Cell> launcher; // the base it hangs under, whose per-frame placement it shares
    engine::Vec3 turnedForAim;  // aim point of the last turn
    float turnedForParent = 0;  // parent's heading at the last turn
    bool turned = false;
    static inline std::uint64_t landed_ = 0;
};

} // namespace game
