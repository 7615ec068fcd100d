#pragma once

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/renderable.h"

#include <optional>
#include <string>

namespace engine {
class Camera;
class Renderer;
} // namespace engine

namespace mapkit {
class WorldMap;
} // namespace mapkit

namespace game {

/// A screen rectangle in pixels.
struct ScreenBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

/// The campaign screen's name tag of the level to play: "Level 3 · Central Europe" on a dark plate just above the
/// level's countries on the map (below them when there is no room above), inside the band between the screen's bars.
class LevelTag : public engine::Renderable {
public:
    LevelTag() : engine::Renderable(engine::layer::kWorld + 30) {}

    engine::Ref<mapkit::WorldMap> map;
    float bandTop = 0;    ///< pixels the top bar covers
    float bandBottom = 0; ///< pixels the bottom bar covers
    float fontPixels = 22;

    /// The tag's text for the game instance's current level.
    static std::string textFor(int level);
    /// The screen rectangle of the current level's countries (left, top, right, bottom); nullopt without a map or
    /// when none of them is known.
    std::optional<ScreenBox> levelRect(const engine::Camera& camera) const;
    /// The middle of the tag on the screen for a plate `plateHeight` pixels high.
    std::optional<engine::Vec2> anchor(const engine::Camera& camera, float plateHeight) const;

    void render(engine::Renderer& renderer, const engine::Camera& camera) override;
};

} // namespace game
