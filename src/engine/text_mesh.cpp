/*
 * Turns the text's world height into pixels and has the renderer draw it centred on the object's
 * projected position.
 */
#include "engine/text_mesh.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TextMesh::render(Renderer& renderer, const Camera& camera) {
    if (text.empty()) {
        return;
    }
    float pixels = size * std::abs(transform().lossyScale().y) * camera.pixelsPerUnit();
    if (minPoints > 0) {
        // The inner min caps the raised height at a multiple of the natural one, so distant text
        // still shrinks.
        pixels = std::max(pixels, std::min(Screen::pixels(minPoints), pixels * kMaxMinimumGrowth));
    }
    if (pixels < 4) {
        return; // too small to read
    }
    renderer.drawText(text, camera.worldToScreen(transform().position()), pixels, color, TextAlign::Center);
}

} // namespace engine
