#pragma once

#include "engine/math.h"
#include "engine/renderable.h"

namespace engine {

/// A line between two world points with widths at both ends (the aiming arrow).
class LineRenderer : public Renderable {
public:
    explicit LineRenderer(int sortingLayer = layer::kWorld) : Renderable(sortingLayer) {}
    Color color;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    void setPosition(int index, Vec3 point) { points_[index == 0 ? 0 : 1] = point; }
    Vec3 getPosition(int index) const { return points_[index == 0 ? 0 : 1]; }
    void render(Renderer& renderer, const Camera& camera) override;

private:
    Vec3 points_[2];
};

} // namespace engine
