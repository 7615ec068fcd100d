/*
 * Projects a sprite's four world corners to the screen and draws the parallelogram they form, so
 * turning and scaling are already in the corners. Any minimum size is applied after projection,
 * leaving the transform and size untouched.
 */
#include "engine/sprite_renderer.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/screen.h"

#include <algorithm>
#include <array>

namespace engine {

float minimumGrowth(float pixels, float minPoints) {
    const float wanted = Screen::pixels(minPoints);
    // The negated tests also send NaN to 1, and a zero width never reaches the division below.
    if (!(minPoints > 0) || !(pixels > 0) || pixels >= wanted) {
        return 1;
    }
    // With 20 pixels wanted, a side of 10 gives 2, while a side of 4 gives 5, capped at 3.
    return std::min(wanted / pixels, kMaxMinimumGrowth);
}

void SpriteRenderer::render(Renderer& renderer, const Camera& camera) {
    Affine m = transform().worldMatrix();
    float hx = size.x * 0.5f;
    float hy = size.y * 0.5f;
    Vec2 corners[4] = {camera.worldToScreen(m.apply({-hx, -hy, 0})), camera.worldToScreen(m.apply({hx, -hy, 0})),
                       camera.worldToScreen(m.apply({hx, hy, 0})), camera.worldToScreen(m.apply({-hx, hy, 0}))};
    if (minPoints > 0) {
        const float narrower = std::min((corners[1] - corners[0]).length(), (corners[3] - corners[0]).length());
        const float grow = minimumGrowth(narrower, minPoints);
        if (grow != 1) {
            const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
            for (Vec2& corner : corners) {
                corner = centre + (corner - centre) * grow;
            }
        }
    }
    // Corner 0 shows the picture's bottom left: world y points up, texture rows run down.
    renderer.drawParallelogram(corners, sprite.texture.get(), {sprite.uvMin.x, sprite.uvMax.y},
                               {sprite.uvMax.x, sprite.uvMin.y}, color);
}

} // namespace engine
