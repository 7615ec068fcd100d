#pragma once

#include "engine/renderable.h"
#include "engine/sprite.h"

namespace engine {

/// How much a world picture or text may be grown to reach its minimum size on screen (see SpriteRenderer::minPoints).
inline constexpr float kMaxMinimumGrowth = 3;

/// The factor by which a picture whose narrower side would be `pixels` on screen is drawn larger to reach
/// `minPoints` (see SpriteRenderer::minPoints): 1 when it is large enough or has no minimum.
float minimumGrowth(float pixels, float minPoints);

/// Draws a sprite centred on its object, `size` world units at scale 1, turned with the object, tinted by `color`.
class SpriteRenderer : public Renderable {
public:
    explicit SpriteRenderer(int sortingLayer = layer::kWorld) : Renderable(sortingLayer) {}
    Sprite sprite;
    Color color;
    Vec2 size{1, 1};
    /// When the camera is zoomed out so far that the sprite's narrower side would be drawn smaller than this many
    /// points (see Screen), it is drawn that large, centred, but never more than kMaxMinimumGrowth times its own
    /// size (so that from far out, as in a camera's flight, it shrinks with the map again); only the picture grows,
    /// not what the object touches.
    float minPoints = 0;
    void render(Renderer& renderer, const Camera& camera) override;
};

} // namespace engine
