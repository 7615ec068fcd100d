/*
 * Turns sprites, lines and world texts into draw calls in screen pixels. The render() methods take
 * world points through the camera, so minimum sizes and line widths are applied in pixels, after
 * zoom. Growth for a minimum size changes only what is drawn, not the component or its transform.
 */
#include "engine/sprite_renderer.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/screen.h"

#include <algorithm>
#include <array>

namespace engine {

void SpriteRenderer::render(Renderer& renderer, const Camera& camera) {
    Affine m = transform().worldMatrix();
    float hx = size.x * 0.5f;
    float hy = size.y * 0.5f;
    Vec2 corners[4] = {camera.worldToScreen(m.apply({-hx, -hy, 0})), camera.worldToScreen(m.apply({hx, -hy, 0})),
                       camera.worldToScreen(m.apply({hx, hy, 0})), camera.worldToScreen(m.apply({-hx, hy, 0}))};
    if (minPoints > 0) {
        // Corners 1 and 3 both adjoin corner 0, so these are the lengths of the two different
        // sides, however the sprite is turned.
        const float narrower = std::min((corners[1] - corners[0]).length(), (corners[3] - corners[0]).length());
        const float wanted = Screen::pixels(minPoints);
        if (narrower > 0 && narrower < wanted) {
            const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
            // With 24 pixels wanted, a side of 10 grows 2.4 times, while a side of 5 would need
            // 4.8, stops at 3 and ends at 15.
            const float grow = std::min(wanted / narrower, kMaxMinimumGrowth);
            for (Vec2& corner : corners) {
                corner = centre + (corner - centre) * grow;
            }
        }
    }
    // Corner 0 shows the picture's bottom left: world y points up, texture rows run down.
    renderer.drawParallelogram(corners, sprite.texture.get(), {sprite.uvMin.x, sprite.uvMax.y},
                               {sprite.uvMax.x, sprite.uvMin.y}, color);
}

void LineRenderer::render(Renderer& renderer, const Camera& camera) {
    Vec2 a = camera.worldToScreen(points_[0]);
    Vec2 b = camera.worldToScreen(points_[1]);
    Vec2 d = b - a;
    float len = d.length();
    if (len < 0.5f) {
        return;
    }
    // Unit normal of the line; the early return above keeps len away from zero here.
    Vec2 n{-d.y / len, d.x / len};
    float ppu = camera.pixelsPerUnit();
    Vec2 na = n * (startWidth * ppu * 0.5f);
    Vec2 nb = n * (endWidth * ppu * 0.5f);
    std::array<Vertex, 6> v = {Vertex{a + na, {0, 0}, color}, Vertex{a - na, {0, 1}, color},
                               Vertex{b - nb, {1, 1}, color}, Vertex{a + na, {0, 0}, color},
                               Vertex{b - nb, {1, 1}, color}, Vertex{b + nb, {1, 0}, color}};
    renderer.drawTriangles(v, nullptr);
}

void TextMesh::render(Renderer& renderer, const Camera& camera) {
    if (text.empty()) {
        return;
    }
    float pixels = size * std::abs(transform().lossyScale().y) * camera.pixelsPerUnit();
    if (minPoints > 0) {
        // With 12 pixels wanted, a text of 5 becomes 12, one of 3 becomes 9, and one of 1 becomes
        // 3 and is dropped below.
        pixels = std::max(pixels, std::min(Screen::pixels(minPoints), pixels * kMaxMinimumGrowth));
    }
    if (pixels < 4) {
        return; // too small to read
    }
    renderer.drawText(text, camera.worldToScreen(transform().position()), pixels, color, TextAlign::Center);
}

} // namespace engine
