#include "engine/sprite_renderer.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"

#include <array>

namespace engine {

void SpriteRenderer::render(Renderer& renderer, const Camera& camera) {
    Affine m = transform().worldMatrix();
    float hx = size.x * 0.5f;
    float hy = size.y * 0.5f;
    Vec2 corners[4] = {camera.worldToScreen(m.apply({-hx, -hy, 0})), camera.worldToScreen(m.apply({hx, -hy, 0})),
                       camera.worldToScreen(m.apply({hx, hy, 0})), camera.worldToScreen(m.apply({-hx, hy, 0}))};
    // Skip what lies wholly off screen: thousands of projectiles can be outside a zoomed view.
    float w = static_cast<float>(camera.viewportWidth());
    float h = static_cast<float>(camera.viewportHeight());
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    if (maxX < 0 || maxY < 0 || minX > w || minY > h) {
        return;
    }
    Vec2 u0 = sprite.uvMin;
    Vec2 u1 = sprite.uvMax;
    std::array<Vertex, 6> v = {Vertex{corners[0], {u0.x, u1.y}, color}, Vertex{corners[1], {u1.x, u1.y}, color},
                               Vertex{corners[2], {u1.x, u0.y}, color}, Vertex{corners[0], {u0.x, u1.y}, color},
                               Vertex{corners[2], {u1.x, u0.y}, color}, Vertex{corners[3], {u0.x, u0.y}, color}};
    renderer.drawTriangles(v, sprite.texture.get());
}

void LineRenderer::render(Renderer& renderer, const Camera& camera) {
    Vec2 a = camera.worldToScreen(points_[0]);
    Vec2 b = camera.worldToScreen(points_[1]);
    Vec2 d = b - a;
    float len = d.length();
    if (len < 0.5f) {
        return;
    }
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
    if (pixels < 4) {
        return; // too small to read
    }
    renderer.drawText(text, camera.worldToScreen(transform().position()), pixels, color, TextAlign::Center);
}

} // namespace engine
