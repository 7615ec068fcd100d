#pragma once

#include "engine/component.h"

namespace engine {

class Renderer;
class Camera;

/// Draw order: lower layers first; the map sits at kMapLayer, bases and projectiles above it, UI last.
namespace layer {
constexpr int kMap = 0;
constexpr int kWorld = 100;
constexpr int kUi = 1000;
constexpr int kOverlay = 2000;
} // namespace layer

/// A component that draws. Its layer is fixed at construction.
class Renderable : public Component {
public:
    explicit Renderable(int sortingLayer = layer::kWorld) : sortingLayer_(sortingLayer) { receivesUpdates_ = false; }
    int sortingLayer() const { return sortingLayer_; }
    /// Draws this frame's picture of the component; called only while its object is active.
    virtual void render(Renderer& renderer, const Camera& camera) = 0;

private:
    int sortingLayer_;
};

} // namespace engine
