#pragma once

#include "engine/ui.h"

namespace game {

/// A burst of confetti over its rectangle for a won battle: paper bits in the owners' and gold colours shoot up
/// from a point near the top and flutter down, fading out over `lifeSeconds`. It runs on the unscaled clock, draws
/// nothing until burst() and nothing after its life, and takes no pointer. The bits follow a fixed pattern, so the
/// battle's random draws are left alone.
class ConfettiBurst : public engine::UiElement {
public:
    explicit ConfettiBurst(int sortingLayer) : engine::UiElement(sortingLayer) {}

    int pieces = 90;
    float lifeSeconds = 2.6f;
    engine::Vec2 origin{0.5f, 0.3f}; // where the bits start, as a share of the rectangle

    /// Starts (or restarts) the burst now.
    void burst();
    bool running() const;
    void render(engine::Renderer& renderer, const engine::Camera& camera) override;

private:
    double start_ = -1;
};

} // namespace game
