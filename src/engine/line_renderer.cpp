/*
 * Projects a world-space segment to the screen and draws it as a quad of two triangles, tapering
 * between the two end widths.
 */
#include "engine/line_renderer.h"

#include "engine/camera.h"
#include "engine/renderer.h"

#include <array>

namespace engine {

void LineRenderer::render(Renderer& renderer, const Camera& camera) {
    Vec2 a = camera.worldToScreen(points_[0]);
    Vec2 b = camera.worldToScreen(points_[1]);
    Vec2 d = b - a;
    float len = d.length();
    // A zero length would make the normal below divide by zero.
    if (len < 0.5f) {
        return;
    }
    Vec2 n{-d.y / len, d.x / len};
    float ppu = camera.pixelsPerUnit();
    // Half the width goes to each side: 0.1 units at 100 pixels per unit shifts each edge 5
    // pixels.
    Vec2 na = n * (startWidth * ppu * 0.5f);
    Vec2 nb = n * (endWidth * ppu * 0.5f);
    std::array<Vertex, 6> v = {Vertex{a + na, {0, 0}, color}, Vertex{a - na, {0, 1}, color},
                               Vertex{b - nb, {1, 1}, color}, Vertex{a + na, {0, 0}, color},
                               Vertex{b - nb, {1, 1}, color}, Vertex{b + nb, {1, 0}, color}};
    renderer.drawTriangles(v, nullptr);
}

} // namespace engine
