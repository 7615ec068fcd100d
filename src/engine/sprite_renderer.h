#pragma once

#include "engine/renderable.h"
#include "engine/sprite.h"

namespace engine {

/// How much a world picture or text may be grown to reach its minimum size on screen (see SpriteRenderer::minPoints).
inline constexpr float kMaxMinimumGrowth = 3;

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

/// Text placed in the world at its object, `size` world units high at scale 1, centred.
class TextMesh : public Renderable {
public:
    explicit TextMesh(int sortingLayer = layer::kWorld + 10) : Renderable(sortingLayer) {}
    std::string text;
    Color color;
    float size = 0.3f;
    /// Drawn at least this many points high (see Screen), but never more than kMaxMinimumGrowth times its own size;
    /// 0 lets the text shrink with the map until it is too small to read and is left out.
    float minPoints = 0;
    void render(Renderer& renderer, const Camera& camera) override;
};

} // namespace engine
