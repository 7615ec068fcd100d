#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <vector>

namespace engine {
class Camera;
}

namespace game {

class Cell;

/// The base among `allCells` that a press at `pointer` (world units; only x and y count) is meant for: the one
/// whose disc where it is drawn, or the fingertip circle of `minRadius` around its centre where that is larger,
/// holds the pointer; the nearest centre when several do; nullptr when none does. Bases without a disc or without
/// a map entity are skipped. Both battles let such a base win the pointer over the map entities under it. A base
/// whose picture the hover has lifted (`shifted`, lifted by `shift`) is judged where it is drawn without the lift.
Cell* baseAtPointer(const std::vector<engine::Ref<engine::GameObject>>& allCells, engine::Vec3 pointer, float minRadius,
                    const Cell* shifted = nullptr, engine::Vec3 shift = {});

/// Half the smallest touch target, in world units under `camera`: a base this close to a finger is under it.
float fingertipRadius(const engine::Camera& camera);

/// One press of the pointer, told apart as a tap or a drag: a press that never moves farther than kTapSlopPoints
/// from where it went down, until its release, is a tap.
class PressTrack {
public:
    static constexpr float kTapSlopPoints = 10;

    /// The pointer went down at `screen` (pixels).
    void down(engine::Vec2 screen);
    /// The pointer is at `screen` while held; true the moment the press becomes a drag.
    bool follow(engine::Vec2 screen);
    /// The pointer went up at `screen`; true when the press was a tap (a release without a tracked press is none).
    bool up(engine::Vec2 screen);
    bool held() const { return held_; }

private:
    engine::Vec2 at_;
    bool held_ = false;
    bool moved_ = false;
};

} // namespace game
