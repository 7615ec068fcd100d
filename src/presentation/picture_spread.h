#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

/// A disc as it is drawn: its centre and radius in screen pixels.
struct DrawnDisc {
    engine::Vec2 centre;
    float radius = 0;
};

/// How far spreadDiscs may go.
struct SpreadLimits {
    float gap = 0;           ///< pixels kept clear between two discs
    float maxShiftRadii = 0; ///< most a disc moves from its centre, in its own radii
    engine::Vec2 screen;     ///< the screen's size in pixels: a disc whose centre is on it stays wholly on it
};

/// Where to draw each disc so that no two cover each other: overlapping pairs are pushed apart along the line
/// between them, round after round until none overlaps or the rounds run out, within `limits`, so a crowd too
/// dense to clear stays near its places. Discs at the same centre part in fixed directions. Returns the positions
/// in the input order; the same input gives the same result.
std::vector<engine::Vec2> spreadDiscs(std::span<const DrawnDisc> discs, const SpreadLimits& limits);

/// Keeps the pictures of a battle's bases apart on screen. Each base keeps its place (its units leave and land
/// there, and the map entity it stands on); only the picture child of its disc, count and hover ring is drawn
/// beside it where the discs, drawn at their smallest readable size, would cover each other. The layout follows
/// the camera, the screen's size and pixel ratio and the set of bases; a base moved on its own (a lifted hover)
/// takes its picture along. The battle controller calls update() every tick, after the camera has moved.
class BasePictureSpread {
public:
    /// Lays the pictures of `bases` out for `camera` when anything the layout depends on has changed.
    void update(const std::vector<engine::Ref<engine::GameObject>>& bases, const engine::Camera& camera);

private:
    struct Key {
        engine::Vec2 centre;
        float viewHeight = 0;
        int width = 0;
        int height = 0;
        float pixelsPerPoint = 0;
        std::vector<engine::ObjectId> bases;
    };
    Key key_;
};

} // namespace game
