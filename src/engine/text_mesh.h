#pragma once

#include "engine/renderable.h"
#include "engine/sprite_renderer.h"

#include <string>

namespace engine {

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
